#!/usr/bin/env bash
# The real program's single-instance guard where the lock folder cannot be trusted: a runtime
# folder that others may write is not used (the guard keeps working from the user's private
# state folder), and a lock file of another user is reported instead of stopping the start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: instance_lock_e2e.sh /path/to/tivoket}"
e2e_start_x
e2e_start_tray

MAIN="Tivoket Ver2.1"
export XDG_STATE_HOME=$E2E_WORK/state
windows_of() { xdotool search --all --onlyvisible --pid "$1" --name "^$MAIN\$" 2>/dev/null | wc -l; }

# --- 1. A runtime folder that everyone may write -----------------------------------------------
export XDG_RUNTIME_DIR=$E2E_WORK/shared
mkdir -m 1777 "$XDG_RUNTIME_DIR"
app=$(e2e_install_app shared)
e2e_run_app "$app"
first=$APP_PID
e2e_wait_window "$MAIN" >/dev/null || e2e_fail "the first start shows no window"
e2e_check "the lock is in the private state folder" test -f "$XDG_STATE_HOME/tivoket/tivoket.lock"
e2e_check "... not in the shared folder" test ! -e "$XDG_RUNTIME_DIR/tivoket.lock"
e2e_check "the state folder is private" test "$(stat -c %a "$XDG_STATE_HOME/tivoket")" = 700
for i in 1 2 3; do
    e2e_run_app "$app"
    e2e_check "start $((i + 1)) ends at once" e2e_wait_exit "$APP_PID" 10
    e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0
done
e2e_check "the first instance runs on" kill -0 "$first"
e2e_check "with its one window" test "$(windows_of "$first")" -eq 1
e2e_kill -TERM "$first"
e2e_wait_exit "$first" 15 || e2e_fail "the first instance did not end"

# --- 2. A lock file of another user ------------------------------------------------------------
# Only root can give a file to someone else; a live process of "theirs" holds the lock.
if [[ $(id -u) -eq 0 ]]; then
    export XDG_RUNTIME_DIR=$E2E_WORK/run
    # A process named like the program, so that the lock does not look stale.
    mkdir -p "$E2E_WORK/theirs"
    cp "$(command -v sleep)" "$E2E_WORK/theirs/tivoket"
    "$E2E_WORK/theirs/tivoket" 600 &
    holder=$!
    e2e_own "$holder"
    printf '%s\ntivoket\n\n' "$holder" >"$XDG_RUNTIME_DIR/tivoket.lock"
    chown 4321:4321 "$XDG_RUNTIME_DIR/tivoket.lock"
    app=$(e2e_install_app foreign)
    e2e_run_app "$app"
    e2e_check "the program starts all the same" e2e_wait_for 20 e2e_has_window "$MAIN"
    log=$(ls "$(dirname "$app")"/run-*.log | tail -n1)
    e2e_check "and says whose lock file is in the way" \
        e2e_wait_for 5 grep -qF "$XDG_RUNTIME_DIR/tivoket.lock belongs to another user" "$log"
    e2e_check "the other user's file is left alone" test "$(stat -c %u "$XDG_RUNTIME_DIR/tivoket.lock")" = 4321
    e2e_kill -TERM "$APP_PID"
    e2e_wait_exit "$APP_PID" 15 || e2e_fail "the program did not end"
else
    e2e_log "not root: the other user's lock file is left to the unit test"
fi
e2e_finish
