#!/usr/bin/env bash
# The real program under a window manager that draws title bars (openbox): a window the
# window manager minimised comes back whenever the program shows it, and a minimised row
# editor never leaves the program out of reach; nor does a snooze dialog, which leaves the
# icon and the main window within reach while it is open.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: minimise_e2e.sh /path/to/tivoket}"
e2e_start_x
e2e_start_openbox
e2e_start_tray

MAIN="Tivoket Ver2.1"
OPTIONS="オプション"
EDITOR="一件別番組登録"
has_icon() { [[ -n $(e2e_tray_icons) ]]; }
# Minimised: iconic for the window manager, and so not viewable.
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
shown() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Normal' && e2e_has_window "$2"; }
minimise() {
    xdotool windowminimize --sync "$1" 2>/dev/null || xdotool windowminimize "$1"
    e2e_wait_for 10 iconic "$1" || e2e_fail "$2 was not minimised"
}
double_click_icon() { e2e_click_in "$(e2e_tray_icons | head -n1)" 11 15 2; }

app=$(e2e_install_app wm)
e2e_write_ini "$app" $'[TUE]\n1-ap=PM\n1-hh=8\n1-mm=00\n1-ti=News\n'
e2e_run_app "$app" "2026-12-22 10:00:00"
main=$(e2e_wait_window "$MAIN") || e2e_fail "no main window under openbox"
e2e_wait_for 15 has_icon || e2e_fail "no icon"

# --- The main window: a double click on the icon brings it back ---------------------------
minimise "$main" "the main window"
double_click_icon
e2e_check "a double click on the icon brings the minimised main window back" e2e_wait_for 10 shown "$main" "$MAIN"
e2e_shot main-restored

# --- The options dialog: the options button brings it back -------------------------------
# Clicked once openbox has given the restored window the keyboard, the last step of bringing
# it back: one run of many under load lost the click that came before.
e2e_wait_for 10 eval '[[ $(xdotool getwindowfocus 2>/dev/null) == "$main" ]]' || e2e_log "the restored main window has no focus"
e2e_click_in "$main" 284 20
# Under heavy load the first click right after the restore was lost, still (2 runs in many,
# the focus already given); what is checked here is the minimised dialog's return, so a lost
# first click is said in the log and the button is clicked once more.
if ! options=$(e2e_wait_window "$OPTIONS" 5); then
    e2e_log "no options dialog after the first click: clicked again"
    e2e_click_in "$main" 284 20
    options=$(e2e_wait_window "$OPTIONS" 10) || e2e_fail "no options dialog"
fi
minimise "$options" "the options dialog"
e2e_click_in "$main" 284 20
e2e_check "the options button brings the minimised options dialog back" e2e_wait_for 10 shown "$options" "$OPTIONS"
xdotool windowfocus --sync "$options" 2>/dev/null || xdotool windowfocus "$options"
xdotool key --clearmodifiers Escape
e2e_wait_for 10 eval '! e2e_has_window "$OPTIONS"' || e2e_fail "the options dialog stays"

# --- The row editor: modal to the main window; the icon brings both back ---------------
# The first data row of the Tuesday tab (today's): the title cell.
e2e_click_in "$main" 200 101
editor=$(e2e_wait_window "$EDITOR" 10) || e2e_fail "no row editor"
minimise "$editor" "the row editor"
minimise "$main" "the main window behind the editor"
double_click_icon
e2e_check "a double click on the icon brings the main window back" e2e_wait_for 10 shown "$main" "$MAIN"
e2e_check "... and the minimised row editor above it" e2e_wait_for 10 shown "$editor" "$EDITOR"
e2e_shot editor-restored
e2e_click_in "$editor" 285 188 # Ｃａｎｃｅｌ
e2e_check "the editor still answers: Cancel closes it" e2e_wait_for 10 eval '! e2e_has_window "$EDITOR"'

# Its next showing comes up normal, not minimised.
e2e_click_in "$main" 200 101
editor=$(e2e_wait_window "$EDITOR" 10)
e2e_check "the editor's next showing is not minimised" test -n "$editor"


# --- The snooze dialog: the icon still answers, and brings it back with the reminder ------
e2e_kill -TERM "$APP_PID"
e2e_wait_exit "$APP_PID" 15 || e2e_fail "the first run does not end"
app=$(e2e_install_app snooze)
e2e_write_ini "$app" $'[TUE]\n1-ap=PM\n1-hh=8\n1-mm=00\n1-ti=News\n'
e2e_run_app "$app" "2026-12-22 19:49:56" # due at 19:50 (ten minutes ahead)
main=$(e2e_wait_window "$MAIN") || e2e_fail "no main window"
e2e_wait_for 15 has_icon || e2e_fail "no icon"
e2e_click_in "$main" 372 20 # hide
e2e_wait_for 10 eval '! e2e_has_window "$MAIN"' || e2e_fail "the hide button does not hide"
e2e_wait_for 20 e2e_popup_window >/dev/null || e2e_fail "no reminder"
popup=$(e2e_popup_window)
e2e_click_in "$popup" 152 124 # 時間延長
snooze=$(e2e_wait_window "延長時間入力" 10) || e2e_fail "no snooze dialog"
minimise "$snooze" "the snooze dialog"
e2e_wait_for 5 iconic "$popup" || minimise "$popup" "the reminder"
e2e_shot snooze-minimised
double_click_icon
e2e_check "with the snooze dialog open a double click on the icon shows the main window" \
    e2e_wait_for 10 e2e_has_window "$MAIN"
e2e_check "... brings the minimised snooze dialog back" e2e_wait_for 10 shown "$snooze" "延長時間入力"
e2e_check "... and the reminder" e2e_wait_for 10 eval 'xprop -id "$popup" WM_STATE | grep -q "window state: Normal"'
e2e_shot snooze-restored
e2e_click_in "$snooze" 136 140 # Cancel
e2e_check "the dialog still answers: Cancel closes it" e2e_wait_for 10 eval '! e2e_has_window "延長時間入力"'
e2e_check "... leaving the reminder up" e2e_popup_window
e2e_finish
