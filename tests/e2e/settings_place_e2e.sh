#!/usr/bin/env bash
# Where the real program keeps its settings when its folder is unusual: a folder that others
# can write (with a planted link to one of the user's files), a folder that refuses new files
# while its settings file may be written, and leftovers of a killed save.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: settings_place_e2e.sh /path/to/tivoket}"
e2e_start_x
e2e_start_tray

MAIN="Tivoket Ver2.1"
export XDG_STATE_HOME=$E2E_WORK/state
SCHEDULE=$'[SUN]\n1-ap=PM\n1-hh=8\n1-mm=00\n1-ti=News\n1-ch=1\n'

# run_and_end APP LOG: starts the program, waits for its window, ends it with SIGTERM (which
# saves everything) and waits for it to end.
run_and_end() {
    "$1" >"$2" 2>&1 &
    APP_PID=$!
    e2e_own "$APP_PID"
    e2e_wait_window "$MAIN" >/dev/null || { e2e_shot "no-window-$(basename "$(dirname "$1")")"; e2e_fail "no main window"; }
    sleep 0.5
    e2e_kill -TERM "$APP_PID"
    e2e_wait_exit "$APP_PID" 15 || e2e_fail "the program did not end"
}

# --- 1. A folder that others can write is not used; a planted link there is never written --------
app=$(e2e_install_app shared)
chmod 0777 "$(dirname "$app")"
printf 'echo hello\n' >"$HOME/.bashrc"
ln -s "$HOME/.bashrc" "$app.INI"
run_and_end "$app" "$E2E_WORK/shared.log"
e2e_check "... ended with exit code 0 ($E2E_RC)" test "${E2E_RC:-1}" -eq 0
e2e_check "the file the link points to is untouched" test "$(cat "$HOME/.bashrc")" = "echo hello"
e2e_check "the settings went to the user's config folder" \
    grep -q $'^\[MainForm\]\r$' "$XDG_CONFIG_HOME/tivoket/tivoket.INI"
e2e_check "nothing was made in the shared folder" \
    test "$(ls -A "$(dirname "$app")" | sort | tr '\n' ' ')" = "tivoket tivoket.INI "

# --- 2. Leftovers of a killed save go at the next start ---------------------------------------------
app=$(e2e_install_app leftovers)
e2e_write_ini "$app" "$SCHEDULE"
folder=$(dirname "$app")
# A writer that is gone for certain: no process can have an id above pid_max (an ended
# process's id may already be another's).
dead=$(($(cat /proc/sys/kernel/pid_max) + 1))
# The temporary file's tag is the writer's process id in base 36.
leftover="$folder/.tivoket.INI.tmp-$(python3 -c 'import sys
n = int(sys.argv[1]); s = ""
while n: n, r = divmod(n, 36); s = "0123456789abcdefghijklmnopqrstuvwxyz"[r] + s
print(s)' "$dead")"
printf '[SUN]\r\n1-ti=half' >"$leftover"
run_and_end "$app" "$E2E_WORK/leftovers.log"
e2e_check "the temporary file of a killed save is gone" test ! -e "$leftover"
e2e_check "the settings file holds the save" grep -q $'^1-ti=News\r$' "$app.INI"

# --- 3. A folder that refuses new files, with a settings file that may be written -------------------
app=$(e2e_install_app immutable)
e2e_write_ini "$app" "$SCHEDULE"
folder=$(dirname "$app")
if chattr +i "$folder" 2>/dev/null; then
    trap 'chattr -i "$folder" 2>/dev/null; e2e_cleanup' EXIT
    inode=$(stat -c %i "$app.INI")
    run_and_end "$app" "$E2E_WORK/immutable.log"
    e2e_check "... ended with exit code 0 ($E2E_RC)" test "${E2E_RC:-1}" -eq 0
    e2e_check "the save was written in place" test "$(stat -c %i "$app.INI")" = "$inode"
    e2e_check "... with the window's place" grep -q $'^\[MainForm\]\r$' "$app.INI"
    e2e_check "... and the schedule" grep -q $'^1-ti=News\r$' "$app.INI"
    e2e_check "no journal is left" test -z "$(ls -A "$XDG_STATE_HOME/tivoket" 2>/dev/null)"
    chattr -i "$folder"
else
    e2e_log "skipped: this file system or user cannot make a folder immutable"
fi

e2e_finish
