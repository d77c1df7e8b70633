#!/usr/bin/env bash
# The real program started after a reminder's moment: at 19:55 a Tuesday programme of 20:00
# (announced at 19:50 with the advance of 10) is announced at once, with its sound, and only
# once; started at 20:00:30, when it is running, it is not announced. A session manager that
# takes the connection and never answers (or answers garbage) holds up neither the icon nor the
# reminder: the program runs on without the session and says so.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: catch_up_e2e.sh /path/to/tivoket}"
e2e_start_x
e2e_start_tray

e2e_sound_to_file
e2e_make_wave "$E2E_WORK/chime.wav"

app=$(e2e_install_app catch-up)
printf '%s\n' '[OPTION]' 'min=10' 'StartUp=1' "Wave=$E2E_WORK/chime.wav" 'WavOnOff=0' \
    '[TUE]' '1-ap=PM' '1-hh=8' '1-mm=00' '1-ti=ニュース７' '1-ch=８' |
    iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$app.INI"

now() { date +%s.%N; }
elapsed_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
at_most() { awk -v x="$1" -v hi="$2" 'BEGIN { exit !(x <= hi) }'; }
has_icon() { [[ -n $(e2e_tray_icons) ]]; }
no_popup() { ! e2e_popup_window; }
stays_away() { ! e2e_wait_for "$1" e2e_popup_window; }

e2e_run_app "$app" "2026-12-22 19:55:00"
first_pid=$APP_PID
e2e_wait_for 15 has_icon || e2e_fail "the program did not start"
up=$(now)
e2e_wait_for 5 e2e_popup_window || e2e_fail "no popup after a start at 19:55"
after=$(elapsed_since "$up")
# At the start's own check, not at a later one: a running program's next check would come at
# 19:56:00, a minute on. (The popup may even come before the icon is docked.) How soon it comes
# is the benchmark's to measure; a sanitizer build is slower here than a user's.
e2e_check "the popup comes at once at the start (${after} s after the icon)" at_most "$after" 10
e2e_check "with its sound" e2e_wait_for 5 test -s "$SOUND_OUT"
e2e_shot catch-up-popup
popup=$(e2e_popup_window)
e2e_wait_past_due "$APP_PID"
e2e_click_in "$popup" 240 124 # 見ない
e2e_wait_for 5 no_popup || e2e_fail "見ない left the popup"
e2e_check "announced once: it does not come back" stays_away 4

e2e_kill "$first_pid"
e2e_wait_exit "$first_pid" 15 || e2e_fail "the program did not end"
e2e_wait_for 10 eval '! has_icon' || true

# Started when the programme is running: no reminder.
e2e_run_app "$app" "2026-12-22 20:00:30"
e2e_wait_for 15 has_icon || e2e_fail "the program did not start again"
e2e_check "a running programme is not announced" stays_away 3

# A session manager that is stuck: it takes the connection and says nothing, or garbage.
mute_manager() {
    python3 -c '
import signal, socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); s.listen(4)
c, _ = s.accept()
if sys.argv[2] == "garbage":
    c.sendall(b"\x01\x02\xff\xff\xff\xff not ICE at all \x7f\x00\x00\x10")
signal.pause()
' "$1" "$2" >/dev/null 2>&1 &
    e2e_own $!
}
for kind in silent garbage; do
    kill "$APP_PID"
    e2e_wait_exit "$APP_PID" 15 || e2e_fail "the program did not end"
    e2e_wait_for 10 eval '! has_icon' || true
    rm -f "$E2E_WORK/ice-$kind"
    mute_manager "$E2E_WORK/ice-$kind" "$kind"
    e2e_wait_for 5 test -S "$E2E_WORK/ice-$kind" || e2e_fail "the stuck manager did not start"
    export SESSION_MANAGER="local/$(hostname):$E2E_WORK/ice-$kind"
    e2e_run_app "$app" "2026-12-22 19:55:00"
    unset SESSION_MANAGER
    e2e_check "a $kind session manager: the icon comes" e2e_wait_for 15 has_icon
    e2e_check "a $kind session manager: the reminder comes" e2e_wait_for 10 e2e_popup_window
    log=$APP_LOG
    e2e_check "a $kind session manager: said on standard error" \
        e2e_wait_for 10 grep -q "did not answer.*running without the session" "$log"
    popup=$(e2e_popup_window)
    [[ -n $popup ]] && e2e_click_in "$popup" 240 124 # 見ない
    e2e_wait_for 5 no_popup || true
done

e2e_finish
