#!/usr/bin/env bash
# The reminder stays above the program's own windows under a window manager that stacks the
# focused one of a program's windows on top (mutter, GNOME's; kwin_x11, KDE Plasma's, with
# STACKING_WM=kwin): a click on the main window, the options dialog opened over it and the main
# window shown from the icon all leave the reminder above them, with the focus where the user
# put it.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: stacking_e2e.sh /path/to/tivoket}"
WM=${STACKING_WM:-mutter}
case $WM in
mutter) wm_command=(mutter --x11 --replace --sm-disable) ;;
kwin) wm_command=(kwin_x11 --replace) ;;
esac
for tool in "${wm_command[0]}" dbus-daemon; do
    command -v "$tool" >/dev/null || e2e_fail "missing tool: $tool"
done
e2e_start_x
# The window manager wants a session bus: one of the test's own.
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$E2E_WORK/bus"
e2e_own "$(sed -n 2p "$E2E_WORK/bus")"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$E2E_WORK/bus")
"${wm_command[@]}" >"$E2E_WORK/$WM.log" 2>&1 &
e2e_own $!
e2e_wait_for 30 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || e2e_fail "$WM did not start"
e2e_start_tray

MAIN="Tivoket Ver2.1"
has_icon() { [[ -n $(e2e_tray_icons) ]]; }
# stacked_above A B: window A is above window B in the window manager's stacking order.
stacked_above() {
    local order a b
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g')
    a=$(grep -nx "$(printf '0x%x' "$1")" <<<"$order" | cut -d: -f1)
    b=$(grep -nx "$(printf '0x%x' "$2")" <<<"$order" | cut -d: -f1)
    [[ -n $a && -n $b && $a -gt $b ]]
}
# transient_of A B: window A names window B as its transient parent.
transient_of() { xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -q "# $(printf '0x%x' "$2")\$"; }
active_is() { [[ $(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//') == "$(printf '0x%x' "$1")" ]]; }

app=$(e2e_install_app stack)
e2e_write_ini "$app" $'[TUE]\n1-ap=PM\n1-hh=8\n1-mm=00\n1-ti=News\n'
e2e_run_app "$app" "2026-12-22 19:49:55" # due at 19:50 (ten minutes ahead)
main=$(e2e_wait_window "$MAIN") || e2e_fail "no main window under $WM"
e2e_wait_for 15 has_icon || e2e_fail "no icon"
e2e_wait_for 20 e2e_popup_window >/dev/null || e2e_fail "no reminder"
popup=$(e2e_popup_window)
e2e_wait_for 5 stacked_above "$popup" "$main" || e2e_fail "the reminder does not come up above the main window"
e2e_check "the reminder is the main window's transient" transient_of "$popup" "$main"

e2e_click_in "$main" 100 20 # the clock line: the window gets the focus, nothing else happens
e2e_check "a click on the main window gives it the focus" e2e_wait_for 5 active_is "$main"
# The window manager's raise comes first, then the program's own.
e2e_check "... and leaves the reminder above it" e2e_wait_for 5 stacked_above "$popup" "$main"
e2e_shot main-clicked

e2e_click_in "$main" 284 20 # オプション
options=$(e2e_wait_window "オプション" 10) || e2e_fail "no options dialog"
e2e_check "the options dialog opened meanwhile stays below the reminder" e2e_wait_for 5 stacked_above "$popup" "$options"
e2e_check "... with the focus" active_is "$options"
xdotool windowfocus --sync "$options" 2>/dev/null || xdotool windowfocus "$options"
xdotool key --clearmodifiers Escape
e2e_wait_for 10 eval '! e2e_has_window オプション' || e2e_fail "the options dialog stays"

e2e_click_in "$main" 372 20 # hide
e2e_wait_for 10 eval '! e2e_has_window "$MAIN"' || e2e_fail "the hide button does not hide"
e2e_click_in "$(e2e_tray_icons | head -n1)" 11 15 2
e2e_wait_window "$MAIN" 10 >/dev/null || e2e_fail "the icon does not show the main window"
e2e_check "the main window shown from the icon stays below the reminder" e2e_wait_for 5 stacked_above "$popup" "$main"
e2e_check "... and keeps it as its transient" e2e_wait_for 5 transient_of "$popup" "$main"
e2e_shot shown-from-icon

# The snooze dialog over the reminder stays above it.
e2e_click_in "$popup" 152 124 # 時間延長
snooze=$(e2e_wait_window "延長時間入力" 10) || e2e_fail "no snooze dialog"
e2e_check "the snooze dialog is above the reminder" e2e_wait_for 5 stacked_above "$snooze" "$popup"
e2e_finish
