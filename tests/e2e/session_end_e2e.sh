#!/usr/bin/env bash
# The real program's end by a signal: SIGTERM while the row editor is open saves exactly once,
# Ctrl+C (SIGINT) ends it saved as SIGTERM does, a SIGTERM whose save is refused keeps the
# whole new content in a rescue copy in the user's state folder and ends with a non-zero code,
# and a program that never showed a window loads no font at its end either.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: session_end_e2e.sh /path/to/tivoket}"
e2e_start_x
e2e_start_tray

MAIN="Tivoket Ver2.1"
EDITOR="一件別番組登録"
export XDG_STATE_HOME=$E2E_WORK/state

# Every completed write of the settings file, one line each, as the kernel reports it: a
# replacement (a rename onto the name) or a write in place (closed after writing).
watch_saves() {
    python3 - "$1" "$2" >"$3" <<'PY' &
import ctypes, os, struct, sys
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init1(0)
IN_CLOSE_WRITE, IN_MOVED_TO = 0x8, 0x80
if fd < 0 or libc.inotify_add_watch(fd, sys.argv[1].encode(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0:
    sys.exit(1)
print("watching", flush=True)
while True:
    buf = os.read(fd, 65536)
    i = 0
    while i < len(buf):
        _, mask, _, size = struct.unpack_from("iIII", buf, i)
        name = buf[i + 16:i + 16 + size].rstrip(b"\0").decode(errors="replace")
        if name == sys.argv[2]:
            print("moved" if mask & IN_MOVED_TO else "written", flush=True)
        elif name.startswith(".mark-"):
            print(name, flush=True)
        i += 16 + size
PY
    e2e_own $!
    SAVES_DIR=$1
    e2e_wait_for 10 grep -q watching "$3" || e2e_fail "the save watch did not start"
}
# The saves so far, once the watch has caught up: a mark written now is reported after them.
saves_in() {
    local mark
    mark=.mark-$(date +%s%N)
    : >"$SAVES_DIR/$mark"
    e2e_wait_for 10 grep -qxF "$mark" "$1" || { echo "watch lags"; return 0; }
    grep -cxE 'moved|written' "$1"
}

SCHEDULE=$'[OPTION]\nWave=chime.wav\n[SUN]\n1-ap=PM\n1-hh=8\n1-mm=00\n1-ti=News\n1-ch=1\n4-ap=AM\n4-hh=9\n4-mm=30\n4-ti=Drama\n'

# --- 1. SIGTERM while the row editor is open -------------------------------------------------
app=$(e2e_install_app editor-open)
e2e_write_ini "$app" "$SCHEDULE"
watch_saves "$(dirname "$app")" tivoket.INI "$E2E_WORK/saves-editor.log"
e2e_run_app "$app"
win=$(e2e_wait_window "$MAIN") || e2e_fail "no main window"
sleep 0.5
# Row 4 of the Sunday grid, title column (the tab bar, the header row, three rows above it).
e2e_click_in "$win" 200 140
e2e_wait_window "$EDITOR" 10 >/dev/null || { e2e_shot no-editor; e2e_fail "the row editor did not open"; }
e2e_shot editor-open
e2e_check "nothing saved while the editor is open" test "$(saves_in "$E2E_WORK/saves-editor.log")" -eq 0
e2e_kill -TERM "$APP_PID"
e2e_check "SIGTERM with the editor open ends the program" e2e_wait_exit "$APP_PID" 15
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0
e2e_check "the settings file is saved exactly once ($(saves_in "$E2E_WORK/saves-editor.log"))" \
    test "$(saves_in "$E2E_WORK/saves-editor.log")" -eq 1
e2e_check "the save holds the schedule" grep -q $'^4-ti=Drama\r$' "$app.INI"
e2e_check "and the options it did not touch" grep -q $'^Wave=chime.wav\r$' "$app.INI"

# --- 2. SIGINT (Ctrl+C in a terminal) ends it saved --------------------------------------------
app=$(e2e_install_app interrupt)
e2e_write_ini "$app" "$SCHEDULE"
watch_saves "$(dirname "$app")" tivoket.INI "$E2E_WORK/saves-int.log"
# A terminal's foreground program gets SIGINT with its default action, unlike a script's
# background job, which starts with it ignored.
log="$(dirname "$app")/run-int.log"
env --default-signal=INT "$app" >"$log" 2>&1 &
APP_PID=$!
e2e_own "$APP_PID"
e2e_wait_window "$MAIN" >/dev/null || e2e_fail "no main window"
sleep 0.5
e2e_kill -INT "$APP_PID"
e2e_check "SIGINT ends the program" e2e_wait_exit "$APP_PID" 15
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0
e2e_check "... saved once" test "$(saves_in "$E2E_WORK/saves-int.log")" -eq 1
e2e_check "... with the schedule and the window's place" grep -q $'^\[MainForm\]\r$' "$app.INI"

# --- 3. SIGTERM whose save is refused ----------------------------------------------------------
app=$(e2e_install_app refused)
e2e_write_ini "$app" "$SCHEDULE"
e2e_run_app "$app"
e2e_wait_window "$MAIN" >/dev/null || e2e_fail "no main window"
sleep 0.5
# The settings file's name becomes a folder: the save is refused, even for root.
rm "$app.INI"
mkdir "$app.INI"
e2e_kill -TERM "$APP_PID"
e2e_check "SIGTERM with a refused save ends the program" e2e_wait_exit "$APP_PID" 15
e2e_check "... with a non-zero exit code ($E2E_RC)" test "${E2E_RC:-0}" -ne 0
log=$(ls "$(dirname "$app")"/run-*.log | tail -n1)
copy=$(ls "$XDG_STATE_HOME"/tivoket/tivoket-rescue-*.INI 2>/dev/null | head -n1)
e2e_check "a rescue copy is in the state folder" test -f "$copy"
e2e_check "stderr names the refused file" grep -qF "$app.INI に書き込めません" "$log"
e2e_check "stderr says where the copy is" grep -qF "written to $copy" "$log"
e2e_check "the copy holds the schedule" grep -q $'^4-ti=Drama\r$' "$copy"
e2e_check "the copy holds the window's place" grep -q $'^\[MainForm\]\r$' "$copy"
e2e_check "the state folder is private" test "$(stat -c %a "$XDG_STATE_HOME/tivoket")" = 700

# --- 4. Hidden from start to end: no font read, the end's included ------------------------------
# Qt's font database, as it goes with the application, would have fontconfig load the system's
# configuration and font list for the first time.
command -v strace >/dev/null || e2e_fail "missing tool: strace"
app=$(e2e_install_app hidden-end)
e2e_write_ini "$app" $'[OPTION]\nStartUp=1\n'
trace=$E2E_WORK/hidden-end.trace
strace -f -qq -e trace=open,openat -o "$trace" "$app" >"$E2E_WORK/hidden-end.log" 2>&1 &
tracer=$!
e2e_own "$tracer"
e2e_wait_for 15 eval '[[ -n $(e2e_tray_icons) ]]' || e2e_fail "the hidden program shows no icon"
APP_PID=$(pgrep -P "$tracer" -x tivoket)
[[ -n $APP_PID ]] || e2e_fail "the traced program is not found"
kill -TERM "$APP_PID"
e2e_check "SIGTERM ends the hidden program" e2e_wait_exit "$tracer" 15
e2e_check "... saved" grep -q $'^\[MainForm\]\r$' "$app.INI"
fonts_read() { grep -E '"/etc/fonts/|\.(ttf|otf|ttc|pfb|pcf(\.gz)?)"|\.cache-[0-9]+"' "$trace"; }
e2e_check "it never read a font configuration, a font cache or a font" eval '! fonts_read'
fonts_read | head -n 3 >&2
e2e_finish
