#!/usr/bin/env bash
# The real program's command line: --help, --version and a wrong option answer and end at
# once, with no display, no lock and no settings file, and leave a running instance alone.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: command_line_e2e.sh /path/to/tivoket}"

MAIN="Tivoket Ver2.1"
version=$("$E2E_BIN" --version) # checked below; the number itself comes from the build

# run_cli APP OPTION: runs the program with one option and no display; OUT, ERR and RC.
run_cli() {
    local app=$1 option=$2 out=$E2E_WORK/out err=$E2E_WORK/err
    env -u DISPLAY "$app" "$option" >"$out" 2>"$err" </dev/null
    RC=$?
    OUT=$(<"$out")
    ERR=$(<"$err")
}
first_line() { head -n1 <<<"$1"; }
lines() { [[ -z $1 ]] && echo 0 || wc -l <<<"$1"; }
folder_empty() { [[ -z $(ls -A "$1") ]]; }
fingerprint() { stat -c '%i %s %Y' "$1" && md5sum <"$1"; }

# --- 1. No instance running: each option answers without taking the lock ----------------
# The lock folder is missing, so taking the lock would fall back to a folder of its own in
# TMPDIR: an empty TMPDIR afterwards shows that no lock was taken.
app=$(e2e_install_app alone)
e2e_write_ini "$app" $'[OPTION]\nStartUp=1\n'
ini_before=$(fingerprint "$app.INI")
bare=$(e2e_install_app bare)
lock_tmp=$E2E_WORK/lock-tmp
mkdir "$lock_tmp"
export TMPDIR=$lock_tmp XDG_RUNTIME_DIR=$E2E_WORK/no-runtime

run_cli "$app" --help
e2e_check "--help ends with 0" test "$RC" -eq 0
e2e_check "--help starts with the usage" test "$(first_line "$OUT")" = "Usage: tivoket [--help | --version]"
e2e_check "--help names both options" grep -q -- '-v, --version' <<<"$OUT"
e2e_check "--help names the settings file" grep -q 'tivoket.INI' <<<"$OUT"
e2e_check "--help writes nothing to standard error" test -z "$ERR"

run_cli "$app" --version
e2e_check "--version ends with 0" test "$RC" -eq 0
e2e_check "--version prints one line: name and version" grep -qxE 'Tivoket [0-9]+(\.[0-9]+){3}' <<<"$OUT"
e2e_check "... the same as before" test "$OUT" = "$version"
e2e_check "--version writes nothing to standard error" test -z "$ERR"

run_cli "$app" --bogus
e2e_check "--bogus ends with 2" test "$RC" -eq 2
e2e_check "--bogus prints nothing to standard output" test -z "$OUT"
e2e_check "--bogus says what is wrong" test "$(first_line "$ERR")" = "tivoket: Unknown option 'bogus'."
e2e_check "... then the usage, and no more" \
    test "$(sed -n 2p <<<"$ERR")" = "Usage: tivoket [--help | --version]" -a "$(lines "$ERR")" -eq 2

for option in --help --version --bogus; do run_cli "$bare" "$option"; done
e2e_check "no lock was taken" folder_empty "$lock_tmp"
e2e_check "... nor its folder made" test ! -e "$XDG_RUNTIME_DIR"
e2e_check "an existing settings file is untouched" test "$(fingerprint "$app.INI")" = "$ini_before"
e2e_check "no settings file is made beside the program" test ! -e "$bare.INI"
e2e_check "... nor anything in the home folder (config, state)" folder_empty "$HOME"

# --- 2. An instance running: the options answer, and it runs on as it was ---------------
export XDG_RUNTIME_DIR=$E2E_WORK/run
e2e_start_x
e2e_start_tray
app=$(e2e_install_app running)
e2e_run_app "$app"
running=$APP_PID
win=$(e2e_wait_window "$MAIN") || e2e_fail "the main window did not appear"
lock=$XDG_RUNTIME_DIR/tivoket.lock
e2e_check "the running instance holds the lock" test -s "$lock"
lock_before=$(fingerprint "$lock")
geometry_before=$(xwininfo -id "$win" | grep -E 'Absolute|Width|Height')

# A start that went as far as the lock would end quietly: the answers show it did not.
run_cli "$app" --version
e2e_check "--version answers while an instance runs" test "$RC" -eq 0 -a "$OUT" = "$version"
run_cli "$app" --help
e2e_check "--help answers while an instance runs" test "$RC" -eq 0 -a "$(lines "$OUT")" -gt 5
run_cli "$app" --bogus
e2e_check "--bogus is refused while an instance runs" test "$RC" -eq 2 -a -n "$ERR"

e2e_check "the running instance runs on" kill -0 "$running"
e2e_check "its lock is as it was" test "$(fingerprint "$lock")" = "$lock_before"
e2e_check "there is still one main window" test "$(e2e_find_window "$MAIN" | wc -l)" -eq 1
e2e_check "the window is unchanged" \
    test "$(xwininfo -id "$win" | grep -E 'Absolute|Width|Height')" = "$geometry_before"
e2e_check "nothing was written to its settings file" test ! -e "$app.INI"

e2e_kill -TERM "$running"
e2e_check "the instance still ends normally" e2e_wait_exit "$running" 15
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0
e2e_check "... saving its settings file" test -s "$app.INI"

e2e_finish
