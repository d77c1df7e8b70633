#!/usr/bin/env bash
# A keyboard-only walk under a window manager (openbox): open a row's editor from the grid, fill
# it and press OK; open the options, change the minutes, OK; sort; exit through the question.
# After each dialog the keyboard is back in the main window, where the walk goes on.
#
# Each key waits for the keyboard to have arrived where the one before was meant to take it,
# read as a screen reader reads it (AT-SPI on a private bus): window, role and name of the
# focused widget. On a loaded machine a key never goes ahead of its window, and a walk that goes
# astray says where it is.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: keyboard_walk_e2e.sh /path/to/tivoket}"
HERE=$(dirname "$0")
e2e_start_x
e2e_start_openbox
e2e_start_tray
e2e_start_atspi

MAIN="Tivoket Ver2.1"
EDITOR="一件別番組登録"
focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
gone() { ! e2e_has_window "$1"; }
# Keys typed before the window manager has given a new window the keyboard would go elsewhere.
# Any visible window of the dialog's name counts: the search may list more than one.
has_focus_named() { e2e_find_window "$1" | grep -qxF "$(xdotool getwindowfocus 2>/dev/null)"; }
has_keys() { e2e_wait_for 10 has_focus_named "$1" || { e2e_shot "no-keyboard"; false; }; }
saved() { iconv -f CP932 -t UTF-8 "$app.INI" | tr -d '\r' | grep -qxF "$1"; }

# "window|role|name" of the widget with the keyboard; focus_at WANT: it is WANT or starts so.
focus_now() { "$E2E_PY" "$HERE/atspi_tree.py" focus Tivoket 2>/dev/null; }
focus_at() { [[ $(focus_now) == "$1"* ]]; }
wait_focus() {
    e2e_wait_for 10 focus_at "$1" && return 0
    e2e_shot "keyboard-astray"
    e2e_fail "$2: the keyboard is at '$(focus_now)', not at '$1'"
}
# press KEY WANT: one key (or a text typed), then the keyboard must come to WANT.
press() { xdotool key "$1"; wait_focus "$2" "after $1"; }
typed() { xdotool type --delay 150 "$1"; wait_focus "$2" "after typing $1"; }

app=$(e2e_install_app walk)
# Sunday: in the Sunday grid Tab leaves the grid, in the others it moves between cells.
e2e_write_ini "$app" $'[SUN]\n1-ap=PM\n1-hh=9\n1-mm=00\n1-ti=Late\n'
e2e_run_app "$app" "2026-12-20 10:00:00"
main=$(e2e_wait_window "$MAIN" 20) || e2e_fail "no main window"
e2e_wait_for 15 eval '[[ -n $(e2e_tray_icons) ]]' || e2e_fail "no icon"
e2e_check "the main window has the keyboard at start" e2e_wait_for 10 focused "$main"
wait_focus "$MAIN|push button|ヘルプ" "at start"

# --- The row editor: from the help button over hide and exit and the tabs into the grid;
# the arrow key down makes row 2 current, which opens its editor.
press Tab "$MAIN|push button|窓を閉じる"
press Tab "$MAIN|push button|終了"
press Tab "$MAIN|filler|"
press Tab "$MAIN|table|SUN"
press Down "$EDITOR|combo box|"
editor=$(e2e_wait_window "$EDITOR" 10) || { e2e_shot no-editor; e2e_fail "no row editor"; }
has_keys "$EDITOR" || e2e_fail "the row editor has no keyboard"
press Down "$EDITOR|combo box|AM"
press Down "$EDITOR|combo box|PM"
press Tab "$EDITOR|combo box|時"
typed 8 "$EDITOR|combo box|8"
press Tab "$EDITOR|combo box|分"
typed 30 "$EDITOR|combo box|30"
press Tab "$EDITOR|text|番組名"
typed Early "$EDITOR|text|番組名"
press Tab "$EDITOR|text|チャンネル"
press Tab "$EDITOR|push button|Ｏ   Ｋ"
press space "$MAIN|table|SUN"
e2e_check "the editor closes with OK" e2e_wait_for 10 gone "$EDITOR"
e2e_check "... and the keyboard is back in the main window" e2e_wait_for 10 focused "$main"
e2e_check "... which saved the row" e2e_wait_for 10 saved "2-ti=Early"
e2e_shot after-editor

# --- The options: Tab leaves the Sunday grid for the sort button, then the options button.
press Tab "$MAIN|push button|番組ソート"
press Tab "$MAIN|push button|オプション"
press space "オプション|push button|Ｃａｎｃｅｌ"
e2e_wait_window "オプション" 10 >/dev/null || { e2e_shot no-options; e2e_fail "no options dialog"; }
has_keys "オプション" || e2e_fail "the options have no keyboard"
press Tab "オプション|filler|" # the tabs
press Tab "オプション|text|事前表示"
xdotool key ctrl+a
typed 15 "オプション|text|事前表示"
press shift+Tab "オプション|filler|"
press shift+Tab "オプション|push button|Ｃａｎｃｅｌ"
press shift+Tab "オプション|push button|  Ｏ   Ｋ"
press space "$MAIN|push button|オプション"
e2e_check "the options close with OK" e2e_wait_for 10 gone "オプション"
e2e_check "... and the keyboard is back in the main window" e2e_wait_for 10 focused "$main"
e2e_check "... which saved the minutes" saved "min=15"

# --- Sort: the sort button is just before the options button; Enter answers yes.
press shift+Tab "$MAIN|push button|番組ソート"
press space "確認|"
e2e_wait_window "確認" 10 >/dev/null || { e2e_shot no-question; e2e_fail "no sort question"; }
has_keys "確認" || e2e_fail "the sort question has no keyboard"
press Return "$MAIN|push button|番組ソート"
e2e_check "the sort question closes" e2e_wait_for 10 gone "確認"
e2e_check "... and the keyboard is back in the main window" e2e_wait_for 10 focused "$main"
e2e_check "... and the rows are in time order" e2e_wait_for 10 saved "1-ti=Early"

# --- Exit: five buttons further on; Enter answers yes and the program ends.
press Tab "$MAIN|push button|オプション"
press Tab "$MAIN|push button|バージョン情報"
press Tab "$MAIN|push button|ヘルプ"
press Tab "$MAIN|push button|窓を閉じる"
press Tab "$MAIN|push button|終了"
press space "情報|"
e2e_wait_window "情報" 10 >/dev/null || { e2e_shot no-exit-question; e2e_fail "no exit question"; }
has_keys "情報" || e2e_fail "the exit question has no keyboard"
xdotool key Return
e2e_check "the program ends with 0" eval 'e2e_wait_exit "$APP_PID" 20 && ((E2E_RC == 0))'
e2e_check "... with the walk's row saved" saved "2-ti=Late"
e2e_finish
