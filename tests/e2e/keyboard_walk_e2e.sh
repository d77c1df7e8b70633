#!/usr/bin/env bash
# A keyboard-only walk under a window manager (openbox): open a row's editor from the grid, fill
# it and press OK; open the options, change the minutes, OK; sort; exit through the question.
# After each dialog the keyboard is back in the main window, where the walk goes on.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: keyboard_walk_e2e.sh /path/to/tivoket}"
e2e_start_x
e2e_start_openbox
e2e_start_tray

keys() { xdotool key --delay 150 "$@"; sleep 0.5; }
focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
gone() { ! e2e_has_window "$1"; }
# Keys typed before the window manager has given a new window the keyboard would go elsewhere.
# Any visible window of the dialog's name counts: the search may list more than one.
has_focus_named() { e2e_find_window "$1" | grep -qxF "$(xdotool getwindowfocus 2>/dev/null)"; }
has_keys() { e2e_wait_for 10 has_focus_named "$1" || { e2e_shot "no-keyboard"; false; }; }
saved() { iconv -f CP932 -t UTF-8 "$app.INI" | tr -d '\r' | grep -qxF "$1"; }

app=$(e2e_install_app walk)
# Sunday: in the Sunday grid Tab leaves the grid, in the others it moves between cells.
e2e_write_ini "$app" $'[SUN]\n1-ap=PM\n1-hh=9\n1-mm=00\n1-ti=Late\n'
e2e_run_app "$app" "2026-12-20 10:00:00"
main=$(e2e_wait_window "Tivoket Ver2.1" 20) || e2e_fail "no main window"
e2e_wait_for 15 eval '[[ -n $(e2e_tray_icons) ]]' || e2e_fail "no icon"
e2e_check "the main window has the keyboard at start" e2e_wait_for 10 focused "$main"

# --- The row editor: from the help button over hide and exit and the tabs into the grid;
# the arrow key down makes row 2 current, which opens its editor.
keys Tab Tab Tab Tab Down
editor=$(e2e_wait_window "一件別番組登録" 10) || { e2e_shot no-editor; e2e_fail "no row editor"; }
has_keys "一件別番組登録" || e2e_fail "the row editor has no keyboard"
keys Down Down Tab # PM, then the hour
xdotool type --delay 150 8
keys Tab
xdotool type --delay 150 30
keys Tab
xdotool type --delay 150 Early
keys Tab Tab space # over the channel to Ｏ   Ｋ
e2e_check "the editor closes with OK" e2e_wait_for 10 gone "一件別番組登録"
e2e_check "... and the keyboard is back in the main window" e2e_wait_for 10 focused "$main"
e2e_check "... which saved the row" e2e_wait_for 10 saved "2-ti=Early"
e2e_shot after-editor

# --- The options: Tab leaves the Sunday grid for the sort button, then the options button.
keys Tab Tab space
e2e_wait_window "オプション" 10 >/dev/null || { e2e_shot no-options; e2e_fail "no options dialog"; }
has_keys "オプション" || e2e_fail "the options have no keyboard"
keys Tab Tab ctrl+a # from Cancel over the tabs to the minutes
xdotool type --delay 150 15
keys shift+Tab shift+Tab shift+Tab space # Ｏ   Ｋ
e2e_check "the options close with OK" e2e_wait_for 10 gone "オプション"
e2e_check "... and the keyboard is back in the main window" e2e_wait_for 10 focused "$main"
e2e_check "... which saved the minutes" saved "min=15"

# --- Sort: the sort button is just before the options button; Enter answers yes.
keys shift+Tab space
e2e_wait_window "確認" 10 >/dev/null || { e2e_shot no-question; e2e_fail "no sort question"; }
has_keys "確認" || e2e_fail "the sort question has no keyboard"
keys Return
e2e_check "the sort question closes" e2e_wait_for 10 gone "確認"
e2e_check "... and the keyboard is back in the main window" e2e_wait_for 10 focused "$main"
e2e_check "... and the rows are in time order" e2e_wait_for 10 saved "1-ti=Early"

# --- Exit: five buttons further on; Enter answers yes and the program ends.
keys Tab Tab Tab Tab Tab space
e2e_wait_window "情報" 10 >/dev/null || { e2e_shot no-exit-question; e2e_fail "no exit question"; }
has_keys "情報" || e2e_fail "the exit question has no keyboard"
keys Return
e2e_check "the program ends with 0" eval 'e2e_wait_exit "$APP_PID" 20 && ((E2E_RC == 0))'
e2e_check "... with the walk's row saved" saved "2-ti=Late"
e2e_finish
