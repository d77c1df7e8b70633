# Shared helpers of the end-to-end tests: a private X server, a notification area, private
# copies of the program, polling with time limits, screenshots, and a cleanup on exit.
#
# Use from a script run as `bash script.sh /path/to/tivoket`:
#
#     source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
#     e2e_init "$1"                  # temp folder, cleanup trap, private runtime folder
#     e2e_start_x                    # Xvfb on a free display; exports DISPLAY
#     e2e_start_tray                 # trayer as the notification area
#     app=$(e2e_install_app one)     # a private copy: its settings file is $app.INI
#     e2e_run_app "$app"             # sets APP_PID
#     e2e_wait_window "Tivoket Ver2.1"
#
# Every helper that waits polls with a time limit and fails the test when it runs out. The
# condition given to e2e_wait_for is a command run anew at each poll: pass a function, not
# a "$(...)" expansion, which would be evaluated once.

set -u

E2E_WORK=""
E2E_BIN=""
E2E_HELPERS=$(cd "$(dirname "${BASH_SOURCE[0]}")/helpers" && pwd)
E2E_PIDS=()
E2E_FAILED=0
APP_PID=""

e2e_log() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }

e2e_fail() {
    e2e_log "FAIL: $*"
    E2E_FAILED=1
    e2e_log_windows
    exit 1
}

# The visible windows of the test's display, for the log of a failure.
e2e_log_windows() {
    [[ -n ${DISPLAY:-} ]] || return 0
    local id names=()
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        names+=("$(xdotool getwindowname "$id" 2>/dev/null)")
    done
    e2e_log "visible windows: $(printf '[%s] ' "${names[@]}")"
}

# Records a check's result; the script goes on, and ends failed at the end.
e2e_check() {
    local what=$1
    shift
    if "$@"; then
        e2e_log "ok: $what"
    else
        e2e_log "FAIL: $what"
        E2E_FAILED=1
    fi
}

# Ends every process taken with e2e_own, the last taken first: TERM, up to 5 s for them to end,
# then KILL; only to processes that are still the ones taken, never to whatever process has
# come to hold one of their PIDs since.
e2e_end_own() {
    local i ours=()
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do ours+=("${E2E_PIDS[i]}"); done
    ((${#ours[@]} == 0)) || python3 "$E2E_HELPERS/end_processes.py" -- "${ours[@]}"
}

e2e_cleanup() {
    local rc=$?
    e2e_end_own
    if [[ -n $E2E_WORK ]]; then
        if ((rc != 0 || E2E_FAILED)); then
            local log
            for log in "$E2E_WORK"/xvfb.log "$E2E_WORK"/xmessage.log "$E2E_WORK"/*/run-*.log; do
                [[ -s $log ]] && { e2e_log "--- ${log#"$E2E_WORK"/}"; tail -n 20 "$log" >&2; }
            done
        fi
        if ((rc != 0 || E2E_FAILED)) && [[ -n ${E2E_KEEP:-} ]]; then
            e2e_log "kept $E2E_WORK"
        else
            rm -rf "$E2E_WORK"
        fi
    fi
    ((rc == 0 && E2E_FAILED)) && exit 1
    exit "$rc"
}

# e2e_init BINARY
e2e_init() {
    E2E_BIN=$(readlink -f "$1") || e2e_fail "no binary given"
    [[ -x $E2E_BIN ]] || e2e_fail "not an executable: $1"
    for tool in Xvfb xdotool xwininfo xprop import; do
        command -v "$tool" >/dev/null || e2e_fail "missing tool: $tool"
    done
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/tivoket-e2e-XXXXXX")
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
    # The instance lock and Qt's runtime files stay private to this test.
    export XDG_RUNTIME_DIR=$E2E_WORK/run
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export HOME=$E2E_WORK/home
    mkdir -p "$HOME"
    export XDG_CONFIG_HOME=$HOME/.config
    export TZ=${TZ:-Asia/Tokyo}
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
}

# The start time of a process (clock ticks since boot): with its PID it names one process for
# good, where the PID alone passes to another process once the first has ended.
e2e_start_time() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    # shellcheck disable=SC2086
    set -- $stat
    printf '%s\n' "${20}"
}

# Keeps a process to be ended by the cleanup (one that has ended already is not kept).
e2e_own() {
    local start
    start=$(e2e_start_time "$1") || return 0
    E2E_PIDS+=("$1:$start")
}

# e2e_kill [-SIGNAL] PID...: signals processes this test took with e2e_own, and only while they
# are still those processes; a PID that has ended (or was never taken) is left alone.
e2e_kill() {
    local sig=TERM pid entry matches=()
    [[ $1 == -* ]] && { sig=${1#-}; shift; }
    for pid in "$@"; do
        for entry in "${E2E_PIDS[@]}"; do
            [[ ${entry%%:*} == "$pid" ]] && matches+=("$entry")
        done
    done
    ((${#matches[@]})) || return 0
    python3 "$E2E_HELPERS/end_processes.py" --signal "$sig" --grace 0 -- "${matches[@]}"
}

# e2e_wait_for SECONDS COMMAND...: polls every 0.1 s until COMMAND succeeds.
e2e_wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    while ! "$@" >/dev/null 2>&1; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
    return 0
}

# Starts Xvfb on a display it picks itself among the free ones (-displayfd), so parallel
# tests never clash; exports DISPLAY and sets E2E_X_PID. Keys do not repeat (-r): on a
# loaded machine a key that xdotool holds through a stall would otherwise arrive several times.
# The server never resets (-noreset): by default it resets each time its last client leaves
# (the probe below, every xdotool and xwininfo call before a window manager is up), and now
# and then openbox or xmessage failed to open a display that had just answered.
e2e_start_x() {
    local fdfile=$E2E_WORK/display
    : >"$fdfile"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -r -noreset 3>"$fdfile" >"$E2E_WORK/xvfb.log" 2>&1 &
    E2E_X_PID=$!
    e2e_own "$E2E_X_PID"
    e2e_wait_for 20 grep -q '[0-9]' "$fdfile" || e2e_fail "Xvfb did not start"
    export DISPLAY=":$(tr -dc '0-9' <"$fdfile")"
    e2e_wait_for 20 xwininfo -root || e2e_fail "display $DISPLAY does not answer"
    e2e_log "X server on $DISPLAY"
}

e2e_tray_window() { xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ {print $1; exit}'; }
e2e_has_tray() { [[ -n $(e2e_tray_window) ]]; }

# Sends the program's sound to ALSA's file plugin, never to a sound card: what is played arrives
# in $SOUND_OUT. The configuration stands alone: the system's, which may hand the default device
# to a sound server, is not read.
e2e_sound_to_file() {
    SOUND_OUT=$E2E_WORK/sound.raw
    cat >"$E2E_WORK/asound.conf" <<CONF
pcm.!default { type file slave.pcm { type null } file "$SOUND_OUT" format "raw" }
CONF
    export ALSA_CONFIG_PATH=$E2E_WORK/asound.conf
    export CANBERRA_DRIVER=alsa
}

# Writes a WAVE of 4000 samples (16-bit mono) to $1 and, when $2 is given, its bare samples
# there, to compare with what arrives.
e2e_make_wave() {
    python3 - "$1" "${2:-}" <<'PY'
import struct, sys
pcm = b''.join(struct.pack('<h', (i * 37) % 4000 - 2000) for i in range(4000))
if sys.argv[2]:
    open(sys.argv[2], 'wb').write(pcm)
open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', 36 + len(pcm)) + b'WAVEfmt ' +
    struct.pack('<IHHIIHH', 16, 1, 1, 22050, 44100, 2, 16) + b'data' + struct.pack('<I', len(pcm)) + pcm)
PY
}

# Starts a session bus of the test's own and exports its address. Without an argument it has
# no service activation, so only what the test starts answers; "activation" lets it start the
# machine's session services (the accessibility bus needs that).
e2e_start_session_bus() {
    command -v dbus-daemon >/dev/null || e2e_fail "missing tool: dbus-daemon"
    local services=""
    [[ ${1:-} == activation ]] && services="<standard_session_servicedirs/>"
    cat >"$E2E_WORK/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=$E2E_WORK</listen><auth>EXTERNAL</auth>
$services
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
CONF
    dbus-daemon --config-file="$E2E_WORK/bus.conf" --fork --print-address=1 --print-pid=1 >"$E2E_WORK/bus"
    e2e_own "$(sed -n 2p "$E2E_WORK/bus")"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$E2E_WORK/bus")
    [[ -n $DBUS_SESSION_BUS_ADDRESS ]] || e2e_fail "no private session bus"
}

# Starts a session bus of the test's own with the accessibility bus on it, and has Qt speak to
# it, so that the program's windows can be read as a screen reader reads them
# (atspi_tree.py, run with $E2E_PY).
E2E_PY=/usr/bin/python3
e2e_start_atspi() {
    local launcher=/usr/libexec/at-spi-bus-launcher tool
    for tool in dbus-daemon "$E2E_PY" "$launcher"; do
        command -v "$tool" >/dev/null || e2e_fail "missing tool: $tool"
    done
    "$E2E_PY" -c 'import pyatspi' 2>/dev/null || e2e_fail "missing python3-pyatspi"
    e2e_start_session_bus activation
    "$launcher" --launch-immediately >"$E2E_WORK/atspi.log" 2>&1 &
    e2e_own $!
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Starts openbox as the window manager and waits until it has taken the screen. A loaded
# machine (the sanitizer run starts many displays at once) can take its time.
e2e_start_openbox() {
    command -v openbox >/dev/null || e2e_fail "missing tool: openbox"
    openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
    e2e_own $!
    if ! e2e_wait_for 60 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
        e2e_log "openbox's output: $(cat "$E2E_WORK/openbox.log")"
        e2e_fail "openbox did not start"
    fi
}

# Starts xfwm4 (Xfce's window manager, without its compositor) and waits until it has taken
# the screen. It reads its settings over the session bus: start one first.
e2e_start_xfwm4() {
    command -v xfwm4 >/dev/null || e2e_fail "missing tool: xfwm4"
    xfwm4 --compositor=off >"$E2E_WORK/xfwm4.log" 2>&1 &
    e2e_own $!
    if ! e2e_wait_for 60 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
        e2e_log "xfwm4's output: $(cat "$E2E_WORK/xfwm4.log")"
        e2e_fail "xfwm4 did not start"
    fi
}

# Starts trayer as the notification area and waits until it is mapped.
e2e_start_tray() {
    command -v trayer >/dev/null || e2e_fail "missing tool: trayer"
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
        >"$E2E_WORK/trayer.log" 2>&1 &
    E2E_TRAY_PID=$!
    e2e_own $E2E_TRAY_PID
    e2e_wait_for 20 e2e_has_tray || e2e_fail "trayer did not start"
}

# The windows docked in the notification area (ids), one a line.
e2e_tray_icons() {
    local tray
    tray=$(e2e_tray_window)
    [[ -n $tray ]] || return 0
    xwininfo -tree -id "$tray" | awk '/"Tivoket": \("tivoket" "Tivoket"\)/ {print $1}'
}

# e2e_install_app NAME: a private copy of the program in its own folder; prints its path.
# The settings file of the copy is the same path with ".INI".
e2e_install_app() {
    local dir=$E2E_WORK/$1
    mkdir -p "$dir"
    cp "$E2E_BIN" "$dir/tivoket"
    printf '%s\n' "$dir/tivoket"
}

# e2e_write_ini APP TEXT: writes the settings file of a copy (CRLF line ends).
e2e_write_ini() { printf '%s' "$2" | sed 's/$/\r/' >"$1.INI"; }

# e2e_run_app APP [FAKE_START]: starts a copy in the background; sets APP_PID, and APP_LOG to
# the file that gets its output.
# FAKE_START (e.g. "2026-12-22 19:49:58") runs it on a fake clock that starts there and
# runs on; the monotonic clock stays real so the program's timers keep ticking.
e2e_run_app() {
    local app=$1 start=${2:-}
    local log
    log="$(dirname "$app")/run-$((${#E2E_PIDS[@]})).log"
    if [[ -n $start ]]; then
        local lib
        lib=$(e2e_faketime_lib) || e2e_fail "libfaketime not found"
        # Under AddressSanitizer the preloaded library comes before ASan's runtime: allowed here.
        env LD_PRELOAD="$lib" FAKETIME="@$start" FAKETIME_DONT_FAKE_MONOTONIC=1 \
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$app" >"$log" 2>&1 &
    else
        "$app" >"$log" 2>&1 &
    fi
    APP_PID=$!
    APP_LOG=$log
    e2e_own "$APP_PID"
}

# e2e_wake_in PID: the seconds until the program's next wake-up on the wall clock (its timerfd
# on CLOCK_REALTIME, read from /proc); fails when it has none armed.
e2e_wake_in() {
    local fd
    for fd in /proc/"$1"/fd/*; do
        [[ $(readlink "$fd" 2>/dev/null) == "anon_inode:[timerfd]" ]] || continue
        awk '/^clockid:/ { rt = ($2 == 0) }
             /^it_value:/ { gsub(/[(),]/, " "); if (rt && ($2 > 0 || $3 > 0)) { printf "%d.%09d\n", $2, $3; found = 1 } }
             END { exit !found }' "/proc/$1/fdinfo/${fd##*/}" 2>/dev/null && return 0
    done
    return 1
}

# e2e_wait_past_due PID: after a reminder's second 0 was seen, waits until the program has also
# made its check of second 1: its next wake-up is then armed for the next minute, more than 2 s
# away. What second 1 could bring has then been brought.
e2e_past_due() { awk -v t="$(e2e_wake_in "$1")" 'BEGIN { exit !(t > 2) }'; }
e2e_wait_past_due() { e2e_wait_for 10 e2e_past_due "$1" || e2e_fail "the program made no check after second 0"; }

e2e_faketime_lib() {
    local f
    for f in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
        [[ -e $f ]] && { printf '%s\n' "$f"; return 0; }
    done
    return 1
}

# e2e_find_window NAME: the ids of the visible windows with exactly this name.
e2e_find_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }

e2e_has_window() { [[ -n $(e2e_find_window "$1") ]]; }

# The reminder popup: a visible 410 x 170 window named "Tivoket" (the docked icon has the
# same name); prints its id.
e2e_popup_window() {
    local id
    for id in $(e2e_find_window Tivoket); do
        xwininfo -id "$id" | grep -qzE 'Width: 410.*Height: 170' && { printf '%s\n' "$id"; return 0; }
    done
    return 1
}

# e2e_wait_window NAME [SECONDS]: waits until a window of that name is visible; prints its id.
e2e_wait_window() {
    local name=$1 limit=${2:-20}
    e2e_wait_for "$limit" e2e_has_window "$name" || return 1
    e2e_find_window "$name" | head -n1
}

e2e_gone() { ! kill -0 "$1" 2>/dev/null; }

# e2e_wait_exit PID [SECONDS]: waits for a process of this shell to end; its exit code goes
# to E2E_RC.
e2e_wait_exit() {
    local pid=$1 limit=${2:-20}
    e2e_wait_for "$limit" e2e_gone "$pid" || return 1
    wait "$pid" 2>/dev/null
    E2E_RC=$?
    return 0
}

# e2e_click_in WINDOW X Y [REPEAT]: a left click at a point of a window's client area.
e2e_click_in() {
    local win=$1 x=$2 y=$3 repeat=${4:-1}
    xdotool mousemove --window "$win" "$x" "$y" sleep 0.2 click --repeat "$repeat" --delay 80 1
}

# e2e_shot NAME: a screenshot of the whole display into the work folder (kept with
# E2E_KEEP=1, or copied to E2E_SHOTS when that names a folder).
e2e_shot() {
    local file=$E2E_WORK/$1.png
    import -display "$DISPLAY" -window root "$file" 2>/dev/null || return 0
    if [[ -n ${E2E_SHOTS:-} && -d ${E2E_SHOTS:-} ]]; then cp "$file" "$E2E_SHOTS/"; fi
}

e2e_finish() {
    if ((E2E_FAILED)); then
        e2e_log "some checks failed"
        exit 1
    fi
    e2e_log "all checks passed"
    exit 0
}
