#!/usr/bin/env bash
# The real program on a Wayland compositor with no X server (weston's headless backend): it
# comes up through Qt's Wayland plugin, keeps running, and ends on SIGTERM like anywhere else.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: wayland_e2e.sh /path/to/tivoket}"
command -v weston >/dev/null || e2e_fail "missing tool: weston"

# A native Wayland session: the session type says so and there is no X server to fall back on.
unset DISPLAY QT_QPA_PLATFORM
export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=tivoket-e2e
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 \
    --width=1280 --height=800 >"$E2E_WORK/weston.log" 2>&1 &
e2e_own $!
e2e_wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || e2e_fail "weston did not start"

app=$(e2e_install_app wl)
e2e_run_app "$app"
log=$(dirname "$app")/run-$((${#E2E_PIDS[@]} - 1)).log
# Without the platform plugin Qt ends the program at once; give start-up a few seconds.
sleep 3
e2e_check "the program is running on Wayland" kill -0 "$APP_PID"
e2e_check "Qt found its platform plugin" sh -c "! grep -q 'platform plugin' '$log'"
kill -TERM "$APP_PID"
e2e_wait_exit "$APP_PID" 20 || e2e_fail "the program did not end on SIGTERM"
e2e_check "SIGTERM ends it with 0" test "$E2E_RC" -eq 0
e2e_finish
