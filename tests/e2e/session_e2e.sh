#!/usr/bin/env bash
# The real program under a real X session manager (xsm): a checkpoint saves and the program
# runs on, a refused save at a checkpoint is reported, and the end of the session saves once
# and ends the program without the exit question.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: session_e2e.sh /path/to/tivoket}"
for tool in xsm iceauth inotifywait; do
    command -v "$tool" >/dev/null || e2e_fail "missing tool: $tool"
done
e2e_start_x
e2e_start_tray

MAIN="Tivoket Ver2.1"
keys_in() { grep -c '=' "$1" 2>/dev/null || echo 0; }
alive() { kill -0 "$1" 2>/dev/null; }
has_icon() { [[ -n $(e2e_tray_icons) ]]; }
# A visible top-level window of that name that is not the docked icon: a message box.
message_box() {
    local icons id
    icons=$(e2e_tray_icons)
    for id in $(e2e_find_window "$1"); do
        grep -qx "$id" <<<"$icons" || { printf '%s\n' "$id"; return 0; }
    done
    return 1
}
no_message_box() { ! message_box "$1"; }
press_return_in() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key --clearmodifiers Return
}

# xsm_start NAME: a session manager of its own (its files in a home of its own) whose
# address goes to SESSION_MANAGER; sets XSM_PID and XSM_WIN.
xsm_start() {
    export HOME=$E2E_WORK/$1-home
    mkdir -p "$HOME"
    # The one startup command only reports the address the clients are to use.
    printf '%s\n' "sh -c 'echo \"\$SESSION_MANAGER\" >\"$HOME/address\"'" >"$HOME/.xsmstartup"
    xsm >"$E2E_WORK/$1-xsm.log" 2>&1 &
    XSM_PID=$!
    e2e_own "$XSM_PID"
    e2e_wait_for 20 test -s "$HOME/address" || e2e_fail "xsm did not start its session"
    export SESSION_MANAGER
    SESSION_MANAGER=$(cat "$HOME/address")
    XSM_WIN=$(e2e_wait_window "xsm: Default") || e2e_fail "no xsm window"
    # Out of the way of the main window at 30, 30.
    xdotool windowmove --sync "$XSM_WIN" 700 0
}

# Counts the replacements of a settings file from now on, into a file of its own ($WATCH).
watches=0
watch_writes() {
    watches=$((watches + 1))
    WATCH=$E2E_WORK/writes-$watches
    inotifywait -m -e moved_to -e close_write --format '%f' "$(dirname "$1")" >"$WATCH" 2>"$WATCH.err" &
    e2e_own $!
    e2e_wait_for 10 grep -q "Watches established" "$WATCH.err" || e2e_fail "the write watch did not start"
}
# The writes so far, once the watch has caught up: a mark written now is reported after them.
writes_of() {
    local mark n
    mark=.mark-$(date +%s%N)
    : >"$(dirname "$1")/$mark"
    e2e_wait_for 10 grep -qxF "$mark" "$WATCH" || { echo "watch lags"; return 0; }
    n=$(grep -cxF "$(basename "$1")" "$WATCH")
    echo "${n:-0}"
}

# --- 1. The session ends on xsm's SIGTERM: a fast shutdown that asks for no commit ---------
xsm_start term
app=$(e2e_install_app term)
e2e_write_ini "$app" $'[TUE]\n3-ti=News\n'
e2e_run_app "$app"
e2e_wait_window "$MAIN" >/dev/null || e2e_fail "no main window under xsm"
e2e_wait_for 15 has_icon || e2e_fail "no icon under xsm"
watch_writes "$app.INI"
e2e_kill -TERM "$XSM_PID"
e2e_check "the end of the session ends the program" e2e_wait_exit "$APP_PID" 15
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0
e2e_check "... without the exit question" no_message_box 情報
e2e_check "... saving all keys" test "$(keys_in "$app.INI")" -eq 482
e2e_check "... once" test "$(writes_of "$app.INI")" -eq 1
e2e_check "... keeping the loaded rows" grep -q '^3-ti=News' "$app.INI"
e2e_wait_exit "$XSM_PID" 15 || e2e_fail "xsm did not end"

# --- 2. Checkpoints from xsm's window: save type Both, interaction Any -------------------
xsm_start gui
app=$(e2e_install_app gui)
e2e_run_app "$app"
main_pid=$APP_PID
e2e_wait_window "$MAIN" >/dev/null || e2e_fail "no main window under xsm"
e2e_wait_for 15 has_icon || e2e_fail "no icon under xsm"

# save_dialog TITLE NAME: in xsm's save dialog (save type Both and interaction Any are its
# defaults), a new session name, then the dialog's own Checkpoint or Shutdown button.
# LOCAL=1 picks the save type Local and the interaction None instead (what Plasma asks at
# its checkpoint).
save_dialog() {
    local dialog
    dialog=$(e2e_wait_window "$1" 10) || e2e_fail "no $1 dialog of xsm"
    e2e_click_in "$dialog" 200 18
    xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
    xdotool type --delay 30 "$2"
    if [[ ${LOCAL:-} == 1 ]]; then
        e2e_click_in "$dialog" 150 62 # Save Type: Local
        e2e_click_in "$dialog" 149 91 # Interact Style: None
    fi
    e2e_shot "$1-$2"
    e2e_click_in "$dialog" 60 139
}
checkpoint() {
    e2e_click_in "$XSM_WIN" 40 50
    save_dialog Checkpoint "$1"
}
xsm_idle() { ! e2e_has_window Checkpoint; }
checkpoint one
e2e_wait_for 10 xsm_idle || e2e_fail "the checkpoint does not end"
e2e_check "a checkpoint saves the settings file" e2e_wait_for 10 eval '(( $(keys_in "$app.INI") == 482 ))'
e2e_check "... and the program runs on" eval '! e2e_wait_for 3 e2e_gone '"$main_pid"
e2e_check "... with its window" e2e_has_window "$MAIN"
e2e_check "... and its icon" has_icon
e2e_shot after-checkpoint

# A refused save at a checkpoint: the settings error, and the program runs on.
rm -f "$app.INI"
mkdir "$app.INI"
checkpoint two
e2e_check "a refused save at a checkpoint is reported" e2e_wait_for 10 message_box Tivoket
e2e_shot refused-checkpoint
box=$(message_box Tivoket)
press_return_in "$box"
e2e_check "... and the program runs on" eval '! e2e_wait_for 3 e2e_gone '"$main_pid"
e2e_wait_for 10 xsm_idle || e2e_fail "the checkpoint does not end"
e2e_shot after-refused
failure=$(e2e_wait_window "Save Failure" 10) || e2e_fail "xsm does not report the failed save"
e2e_click_in "$failure" 22 100 # OK
e2e_wait_for 10 eval '! e2e_has_window "Save Failure"' || e2e_fail "xsm's report stays"
rmdir "$app.INI"

# The end of the session from xsm's window: Shutdown, held down, then "With Checkpoint".
xdotool mousemove --window "$XSM_WIN" 150 50 sleep 0.2 mousedown 1 sleep 0.5 \
    mousemove --window "$XSM_WIN" 150 78 sleep 0.3 mouseup 1
watch_writes "$app.INI"
save_dialog Shutdown three
e2e_check "the end of the session ends the program" e2e_wait_exit "$main_pid" 15
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0
e2e_check "... without the exit question" no_message_box 情報
e2e_check "... saving all keys" test "$(keys_in "$app.INI")" -eq 482
e2e_check "... once" test "$(writes_of "$app.INI")" -eq 1

# CPU time (user + system, in clock ticks) the process has used so far.
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# --- 3. A local checkpoint; then the manager dies: the program runs on, and ends as it should
xsm_start killed
app=$(e2e_install_app killed)
e2e_write_ini "$app" $'[TUE]\n3-ti=News\n'
watch_writes "$app.INI"
e2e_run_app "$app"
e2e_wait_window "$MAIN" >/dev/null || e2e_fail "no main window under xsm"
e2e_wait_for 15 has_icon || e2e_fail "no icon under xsm"
LOCAL=1 checkpoint local
e2e_wait_for 10 xsm_idle || e2e_fail "the local checkpoint does not end"
e2e_check "a local checkpoint saves the settings file" e2e_wait_for 10 eval '(( $(keys_in "$app.INI") == 482 ))'
# The program answers the manager's requests in order: the checkpoint's save came after its
# answer to the request xsm sends a client that has just joined, however late the join was.
e2e_check "joining the session writes nothing" test "$(writes_of "$app.INI")" -eq 1
e2e_check "... and the program runs on" eval '! e2e_wait_for 3 e2e_gone '"$APP_PID"
watch_writes "$app.INI"
e2e_kill -KILL "$XSM_PID"
e2e_check "with its session manager killed the program runs on" eval '! e2e_wait_for 5 e2e_gone '"$APP_PID"
before=$(cpu_of "$APP_PID")
sleep 2
e2e_check "... idle, not spinning on the broken connection" test $(($(cpu_of "$APP_PID") - before)) -lt 50
e2e_check "... with its window" e2e_has_window "$MAIN"
e2e_check "... having written nothing" test "$(writes_of "$app.INI")" -eq 0
e2e_kill -TERM "$APP_PID"
e2e_check "a SIGTERM then still ends it" e2e_wait_exit "$APP_PID" 15
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0
e2e_check "... saving once" test "$(writes_of "$app.INI")" -eq 1

# --- 4. The manager closes the connection right after the save for the session's end -----
# (as GNOME's does): a second client that never answers keeps xsm from sending its "die";
# xsm is killed once the program's save is in.
[[ -x ${E2E_STALLED_CLIENT:-} ]] || e2e_fail "E2E_STALLED_CLIENT does not name the stalled session client"
xsm_start closed
"$E2E_STALLED_CLIENT" >"$E2E_WORK/stalled.log" 2>&1 &
e2e_own $!
e2e_wait_for 10 test -s "$E2E_WORK/stalled.log" || e2e_fail "the stalled client did not join"
app=$(e2e_install_app closed)
e2e_write_ini "$app" $'[TUE]\n3-ti=News\n'
e2e_run_app "$app"
e2e_wait_window "$MAIN" >/dev/null || e2e_fail "no main window under xsm"
e2e_wait_for 15 has_icon || e2e_fail "no icon under xsm"
watch_writes "$app.INI"
e2e_kill -TERM "$XSM_PID" # xsm's own end of the session
e2e_check "the end of the session saves" e2e_wait_for 15 eval '(( $(writes_of "$app.INI") >= 1 ))'
e2e_check "... and the program waits for the manager's word" eval '! e2e_gone '"$APP_PID"
e2e_kill -KILL "$XSM_PID"
e2e_check "the manager gone after that save ends the program" e2e_wait_exit "$APP_PID" 15
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0
e2e_check "... having saved once" test "$(writes_of "$app.INI")" -eq 1
e2e_check "... all keys" test "$(keys_in "$app.INI")" -eq 482
e2e_check "... without the exit question" no_message_box 情報
e2e_check "... leaving no lock behind" eval '! ls "$XDG_RUNTIME_DIR"/tivoket*.lock 2>/dev/null | grep -q .'

# --- 5. The manager dies while the error of a refused save is on the screen -------------
xsm_start boxed
app=$(e2e_install_app boxed)
e2e_run_app "$app"
e2e_wait_window "$MAIN" >/dev/null || e2e_fail "no main window under xsm"
e2e_wait_for 15 has_icon || e2e_fail "no icon under xsm"
rm -f "$app.INI"
mkdir "$app.INI"
checkpoint four
e2e_wait_for 10 message_box Tivoket || e2e_fail "the refused save is not reported"
e2e_kill -KILL "$XSM_PID"
box=$(message_box Tivoket)
press_return_in "$box"
e2e_check "the manager gone while the error was shown, the program runs on" eval '! e2e_wait_for 3 e2e_gone '"$APP_PID"
e2e_check "... with its window" e2e_has_window "$MAIN"
rmdir "$app.INI"
e2e_kill -TERM "$APP_PID"
e2e_check "... and a SIGTERM ends it with 0" eval 'e2e_wait_exit "$APP_PID" 15 && test "${E2E_RC:-1}" -eq 0'
e2e_check "... saving all keys" test "$(keys_in "$app.INI")" -eq 482
e2e_finish
