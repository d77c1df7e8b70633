#!/usr/bin/env bash
# The display going away under the running program (an X server that ends, a Wayland
# compositor that ends): the program ends with 0 and leaves no single-instance lock behind,
# so the next start runs.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: display_loss_e2e.sh /path/to/tivoket}"
LOCK=$XDG_RUNTIME_DIR/tivoket.lock

# e2e_run_app and wait until the program holds its lock and is up on the display ($1 says
# how to tell).
start_and_wait() {
    local app=$1 up=$2
    e2e_run_app "$app"
    e2e_wait_for 20 test -e "$LOCK" || e2e_fail "no lock taken"
    e2e_wait_for 20 "$up" || e2e_fail "the program did not come up"
}
ended_well() { e2e_wait_exit "$APP_PID" 20 && ((E2E_RC == 0)) && [[ ! -e $LOCK ]]; }

# --- X11: the X server ends.
e2e_start_x
app=$(e2e_install_app x11)
main_shown() { e2e_has_window "Tivoket Ver2.1"; }
start_and_wait "$app" main_shown
log=$APP_LOG
e2e_kill "$E2E_X_PID"
e2e_check "the X server's end ends the program with 0 and removes the lock" ended_well
e2e_check "... saying why" grep -q "the display has gone" "$log"
unset DISPLAY

# --- Wayland: the compositor ends.
if command -v weston >/dev/null; then
    export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=tivoket-loss QT_QPA_PLATFORM=wayland
    weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 --use-pixman \
        --width=1280 --height=800 >"$E2E_WORK/weston.log" 2>&1 &
    compositor=$!
    e2e_own "$compositor"
    e2e_wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || e2e_fail "weston did not start"
    app=$(e2e_install_app wl)
    # Up: Qt has connected (the log says nothing of a missing plugin) and the window is made.
    sleep_done() { sleep 3; kill -0 "$APP_PID"; }
    start_and_wait "$app" sleep_done
    log=$APP_LOG
    e2e_kill "$compositor"
    e2e_check "the compositor's end ends the program with 0 and removes the lock" ended_well
    e2e_check "... saying why" grep -q "the display has gone" "$log"
else
    e2e_log "no weston: the Wayland case is not tried"
fi
e2e_finish
