#!/usr/bin/env bash
# Start-up and memory probe: how long the real program takes from launch to its main window
# on screen, with a full timetable, and how much memory it holds once running.
# Usage: bash bench/startup_probe.sh path/to/tivoket [runs]
source "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_init "$1"
runs=${2:-5}
e2e_start_x
e2e_start_tray

# A settings file with every one of the 480 schedule keys filled.
ini=""
for section in SUN MON TUE WED THU FRI SAT SPC EVD; do
    ini+="[$section]"$'\n'
    for row in 1 2 3 4 5 6 7 8 9 10; do
        case $section in SPC) ini+="$row-da=$row"$'\n' ;; EVD) ini+="$row-fr=x"$'\n'"$row-en=y"$'\n' ;; esac
        ini+="$row-ap=PM"$'\n'"$row-hh=$((row % 12))"$'\n'"$row-mm=30"$'\n'
        ini+="$row-ti=Programme title number $row of $section"$'\n'"$row-ch=CH$row"$'\n'
    done
done
ini+="[OPTION]"$'\n'"min=10"$'\n'

window_up() { [[ -n $(e2e_find_window "Tivoket Ver2.1") ]]; }

times=() rss=() hwm=()
for ((i = 1; i <= runs; i++)); do
    app=$(e2e_install_app "run$i")
    e2e_write_ini "$app" "$ini"
    t0=$(date +%s%N)
    e2e_run_app "$app"
    while ! window_up; do
        kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the program ended during start-up"
        (( $(date +%s%N) - t0 > 20000000000 )) && e2e_fail "no main window after 20 s"
        sleep 0.005
    done
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000000)))
    sleep 2  # a few ticks of both timers
    rss+=($(awk '/^VmRSS/ {print $2}' "/proc/$APP_PID/status"))
    hwm+=($(awk '/^VmHWM/ {print $2}' "/proc/$APP_PID/status"))
    kill "$APP_PID"
    e2e_wait_exit "$APP_PID" 10 >/dev/null 2>&1 || true
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "start-up to main window: median $(median "${times[@]}") ms over $runs runs (${times[*]} ms)"
echo "memory after start-up:   median RSS $(median "${rss[@]}") KiB, peak $(median "${hwm[@]}") KiB"
e2e_finish
