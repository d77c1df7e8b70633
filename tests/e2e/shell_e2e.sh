#!/usr/bin/env bash
# The real program on its own X server: the icon in the notification area, StartUp with a
# double click on the icon, a single instance, the exit question and SIGTERM saving the
# settings file, and a desktop without a notification area.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: shell_e2e.sh /path/to/tivoket}"
e2e_start_x

MAIN="Tivoket Ver2.1"
TUESDAY="2026-12-22 19:49:55"

keys_in() { grep -c '=' "$1" 2>/dev/null || echo 0; }
has_line() { grep -qF -- "$2"$'\r' "$1"; }
skips_taskbar() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; }
alive() { kill -0 "$1" 2>/dev/null; }
no_window() { [[ -z $(e2e_find_window "$1") ]]; }
has_icon() { [[ -n $(e2e_tray_icons) ]]; }

# A visible top-level window named "Tivoket" (or the given caption) that is not the docked
# icon: a message box.
message_box() {
    local icons id
    icons=$(e2e_tray_icons)
    for id in $(e2e_find_window "${1:-Tivoket}"); do
        grep -qx "$id" <<<"$icons" && continue
        xwininfo -id "$id" | grep -qzE 'Width: 410.*Height: 170' && continue # the reminder popup
        printf '%s\n' "$id"
        return 0
    done
    return 1
}
press_return_in() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key --clearmodifiers Return
}

# --- 1. The notification area: late, or none at all ------------------------------------
# One that comes up a few seconds after the program (as panels do at login): the icon joins
# it without a word, and with StartUp no window is shown.
app=$(e2e_install_app late-tray)
e2e_write_ini "$app" $'[OPTION]\nStartUp=1\n'
started=$SECONDS
e2e_run_app "$app"
sleep 3 # the panel's late start is the case under test
e2e_start_tray
e2e_check "the icon joins a notification area that comes up late" e2e_wait_for 15 has_icon
# Past the program's wait for an area, nothing is said and the window stays hidden.
while ((SECONDS < started + 14)); do
    message_box >/dev/null && e2e_fail "an error box although the notification area came"
    e2e_has_window "$MAIN" && e2e_fail "a main window although StartUp is set"
    sleep 0.2
done
e2e_log "ok: no box and no window up to 14 s after the start"
e2e_kill -TERM "$APP_PID"
e2e_wait_exit "$APP_PID" 15 || e2e_fail "the late-tray instance did not end"
kill "$E2E_TRAY_PID"
e2e_wait_for 10 eval '! e2e_has_tray' || e2e_fail "trayer did not end"

# None at all: after the wait, the window and the error. The reminder check runs all the
# while: a programme due while the box stands is announced. SIGTERM while that box is open
# ends the program all the same.
app=$(e2e_install_app no-tray-term)
e2e_write_ini "$app" $'[OPTION]\nmin=10\n[TUE]\n1-ap=PM\n1-hh=8\n1-mm=00\n1-ti=News\n'
# The wait ends about 11 s after the start, at 19:49:56; the programme is due at 19:50:00.
e2e_run_app "$app" "2026-12-22 19:49:45"
e2e_wait_window "$MAIN" >/dev/null || e2e_fail "no main window without a notification area"
e2e_check "no error box before the wait is over" eval '! e2e_wait_for 7 message_box'
e2e_wait_for 15 message_box || e2e_fail "no error box without a notification area"
e2e_check "a programme due while the error box stands is announced" e2e_wait_for 15 e2e_popup_window
e2e_check "... with the box still open" message_box
e2e_shot no-tray-reminder
e2e_kill -TERM "$APP_PID"
e2e_check "SIGTERM while the error box is open ends the program" e2e_wait_exit "$APP_PID" 10
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0

app=$(e2e_install_app no-tray)
e2e_write_ini "$app" $'[OPTION]\nStartUp=1\n'
e2e_run_app "$app"
win=$(e2e_wait_window "$MAIN") || e2e_fail "no main window without a notification area"
e2e_check "the error box is shown" e2e_wait_for 15 message_box
e2e_shot no-tray
box=$(message_box)
press_return_in "$box"
e2e_check "the error box closes" e2e_wait_for 10 eval '! message_box'
e2e_check "the main window stays" test -n "$(e2e_find_window "$MAIN")"

# A notification area appears later: the icon joins it.
e2e_start_tray
e2e_check "the icon joins a notification area that appears later" e2e_wait_for 15 has_icon
e2e_kill -TERM "$APP_PID"
e2e_check "SIGTERM ends the program" e2e_wait_exit "$APP_PID" 15
e2e_check "the icon goes with the program" e2e_wait_for 10 eval '! has_icon'

# --- 2. With a notification area: window, icon, single instance, exit question ---------
app=$(e2e_install_app main)
e2e_run_app "$app" "$TUESDAY"
first=$APP_PID
win=$(e2e_wait_window "$MAIN") || e2e_fail "the main window did not appear"
e2e_check "the icon appears in the notification area" e2e_wait_for 15 has_icon
e2e_check "the main window is in the task list while shown (Alt+Tab reaches it)" eval '! skips_taskbar "$win"'
geometry_before=$(xwininfo -id "$win" | grep -E 'Absolute|Width|Height')
e2e_check "the client area is 444 x 215 at 30, 30" \
    grep -qzE 'upper-left X: +30.*upper-left Y: +30.*Width: 444.*Height: 215' <<<"$geometry_before"
e2e_shot main-window

# A second start ends at once, quietly, and leaves the first as it was.
e2e_run_app "$app"
second=$APP_PID
e2e_check "a second start ends at once" e2e_wait_exit "$second" 10
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0
e2e_check "the first instance runs on" alive "$first"
e2e_check "there is still one main window" test "$(e2e_find_window "$MAIN" | wc -l)" -eq 1
e2e_check "the first window is unchanged" \
    test "$(xwininfo -id "$win" | grep -E 'Absolute|Width|Height')" = "$geometry_before"
e2e_check "nothing was written yet" test ! -e "$app.INI"

# Exit through the question: the exit button at 392, 8 (25 x 25).
e2e_click_in "$win" 404 20
e2e_check "the exit question appears" e2e_wait_for 10 message_box 情報
e2e_shot exit-question
box=$(message_box 情報)
press_return_in "$box"  # "はい(&Y)" is the default button
e2e_check "yes ends the program" e2e_wait_exit "$first" 15
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0
e2e_check "exiting saved position and all 480 schedule keys" test "$(keys_in "$app.INI")" -eq 482
e2e_check "... the position first" has_line "$app.INI" "Top=30"

# --- 3. SIGTERM saves the settings file ---------------------------------------------------
app=$(e2e_install_app sigterm)
e2e_write_ini "$app" $'[TUE]\n3-ti=News\n3-ch=8\n'
e2e_run_app "$app"
e2e_wait_window "$MAIN" >/dev/null || e2e_fail "no main window for the SIGTERM test"
e2e_kill -TERM "$APP_PID"
e2e_check "SIGTERM ends the program" e2e_wait_exit "$APP_PID" 15
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0
e2e_check "SIGTERM saved all keys" test "$(keys_in "$app.INI")" -eq 482
e2e_check "... keeping the loaded rows" has_line "$app.INI" "3-ti=News"

# --- 4. StartUp: only the icon; a double click on it shows the window -------------------
app=$(e2e_install_app startup)
e2e_write_ini "$app" $'[OPTION]\nStartUp=1\n'
e2e_run_app "$app" "$TUESDAY"
e2e_check "with StartUp the icon appears" e2e_wait_for 15 has_icon
# The window would have been shown during start-up, before the icon was added.
e2e_check "with StartUp no window is shown" no_window "$MAIN"
icon=$(e2e_tray_icons | head -n1)
e2e_click_in "$icon" 11 15 2
win=$(e2e_wait_window "$MAIN" 10)
e2e_check "a double click on the icon shows the main window" test -n "$win"
[[ -n $win ]] && e2e_check "the shown window is in the task list" eval '! skips_taskbar "$win"'
e2e_shot startup-shown
e2e_kill -TERM "$APP_PID"
e2e_wait_exit "$APP_PID" 15 || e2e_fail "the StartUp instance did not end"

# --- 5. Two starts at the same moment: exactly one runs ---------------------------------
app=$(e2e_install_app race)
e2e_run_app "$app"
a=$APP_PID
e2e_run_app "$app"
b=$APP_PID
e2e_wait_window "$MAIN" >/dev/null || e2e_fail "neither of two simultaneous starts runs"
e2e_wait_for 10 eval '! alive '"$a"' || ! alive '"$b"
running=0
alive "$a" && running=$((running + 1))
alive "$b" && running=$((running + 1))
e2e_check "of two simultaneous starts exactly one runs" test "$running" -eq 1
e2e_check "... with one main window" test "$(e2e_find_window "$MAIN" | wc -l)" -eq 1
e2e_kill -TERM "$a" "$b"

e2e_finish
