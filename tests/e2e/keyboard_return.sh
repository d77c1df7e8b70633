# The keyboard after each of the program's passing windows, under the window manager named
# by the caller (keyboard_return_e2e.sh: openbox; keyboard_return_xfwm4_e2e.sh: xfwm4): the
# row editor's Cancel, the About box, the reminder answered by 見ない, by 時間延長 → OK and by
# 見る and the chooser. Each time the keyboard goes back to the main window the user was in,
# never to the other program's window open beside it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: $0 /path/to/tivoket}"
e2e_start_x
e2e_start_session_bus
"e2e_start_${KEYBOARD_RETURN_WM:?}"
e2e_start_tray

focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
# Settled: the main window has it, and still has it a second later (a window manager that
# passes the focus on by itself may do so after the program's request).
back_in_main() { e2e_wait_for 10 focused "$main" && sleep 1 && focused "$main"; }
gone_id() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
# The reminder of a minute, once the check at second 1 (which brings it up again) is past.
popup() {
    e2e_wait_for 90 e2e_popup_window || e2e_fail "no $1"
    e2e_wait_past_due "$APP_PID"
    e2e_popup_window
}

# Another program's window, which had the keyboard before the program's main window.
# Its output is kept: once under a full parallel run it showed no window within 20 s.
xmessage -name other -geometry 300x80+900+600 "another program" >"$E2E_WORK/xmessage.log" 2>&1 &
e2e_own $!
e2e_wait_for 20 e2e_has_window other || e2e_fail "no window of another program"

app=$(e2e_install_app kr)
# Three reminders a minute apart (Tuesday 20:00, 20:01, 20:02; ten minutes ahead).
e2e_write_ini "$app" $'[TUE]\n1-ap=PM\n1-hh=8\n1-mm=00\n1-ti=One\n1-ch=1\n2-ap=PM\n2-hh=8\n2-mm=01\n2-ti=Two\n2-ch=2\n3-ap=PM\n3-hh=8\n3-mm=02\n3-ti=Three\n3-ch=3\n'
e2e_run_app "$app" "2026-12-22 19:49:35"
main=$(e2e_wait_window "Tivoket Ver2.1" 20) || e2e_fail "no main window"
e2e_wait_for 15 eval '[[ -n $(e2e_tray_icons) ]]' || e2e_fail "no icon"
e2e_click_in "$main" 100 60 # the clock line: the user is in the main window
e2e_wait_for 10 focused "$main" || e2e_fail "the main window did not take the keyboard"

# --- The row editor's Cancel, by mouse (the first row's title cell).
e2e_click_in "$main" 200 101
editor=$(e2e_wait_window "一件別番組登録" 10) || e2e_fail "no row editor"
e2e_wait_for 10 focused "$editor" || e2e_fail "the row editor has no keyboard"
e2e_click_in "$editor" 285 188 # Ｃａｎｃｅｌ
e2e_check "after the row editor's Cancel the main window has the keyboard" back_in_main

# --- The About box's OK.
e2e_click_in "$main" 304 20
about=$(e2e_wait_window "ﾊﾞｰｼﾞｮﾝ情報" 10) || e2e_fail "no About box"
e2e_click_in "$about" 175 136 # OK
e2e_wait_for 10 gone_id "$about" || e2e_fail "the About box stays"
e2e_check "after the About box the main window has the keyboard" back_in_main

# --- 見ない.
first=$(popup "first reminder")
e2e_click_in "$first" 240 124
e2e_wait_for 10 gone_id "$first" || e2e_fail "見ない leaves the reminder up"
e2e_check "after 見ない the main window has the keyboard" back_in_main

# --- 時間延長 → OK.
second=$(popup "second reminder")
e2e_click_in "$second" 152 124
snooze=$(e2e_wait_window "延長時間入力" 10) || e2e_fail "no snooze dialog"
e2e_click_in "$snooze" 48 140 # O   K
e2e_wait_for 10 gone_id "$second" || e2e_fail "the snooze leaves the reminder up"
e2e_check "after 時間延長 → OK the main window has the keyboard" back_in_main

# --- 見る, then the chooser's "WindowsはこのままでＴＶを見に行く".
third=$(popup "third reminder")
e2e_click_in "$third" 60 124
e2e_wait_for 10 gone_id "$third" || e2e_fail "見る leaves the reminder up"
chooser=$(e2e_wait_for 10 e2e_popup_window && e2e_popup_window) || e2e_fail "no chooser"
e2e_click_in "$chooser" 240 72
e2e_wait_for 10 gone_id "$chooser" || e2e_fail "the chooser stays"
e2e_check "after the chooser the main window has the keyboard" back_in_main

# --- Alt+Tab reaches the main window: it is a normal window in the task list.
state=$(xprop -id "$main" _NET_WM_STATE _NET_WM_WINDOW_TYPE)
e2e_check "the main window is in the task list (Alt+Tab)" eval '! grep -q SKIP_TASKBAR <<<"$state" && grep -q _NET_WM_WINDOW_TYPE_NORMAL <<<"$state"'
e2e_finish
