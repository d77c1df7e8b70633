#!/usr/bin/env bash
# A panel that goes away or comes back while the program runs hidden, on an XEmbed tray and on
# a StatusNotifierItem panel. The program hears of it from the panel's own events (the tray
# selection's owner on X, the watcher's name on the session bus), not from a look every half
# minute: without a panel its main window comes up, as the only way back into the program,
# and on the panel's return its icon is there again.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: panel_change_e2e.sh /path/to/tivoket}"
HERE=$(dirname "$0")
PY=/usr/bin/python3
"$PY" -c 'import dbus, gi' 2>/dev/null || e2e_fail "missing python3-dbus or python3-gi"
MAIN="Tivoket Ver2.1"
has_icon() { [[ -n $(e2e_tray_icons) ]]; }
# Well inside the half minute a periodic look could take, and well above the events' delay.
NOTICE=8

# --- An XEmbed tray -------------------------------------------------------------------
e2e_start_x
e2e_start_tray
app=$(e2e_install_app xembed)
e2e_write_ini "$app" $'[OPTION]\nStartUp=1\n'
e2e_run_app "$app"
e2e_wait_for 15 has_icon || e2e_fail "no icon in the tray"
e2e_check "hidden in the tray, no window" eval '! e2e_has_window "$MAIN"'
kill "$E2E_TRAY_PID"
e2e_wait_for 10 eval '! e2e_has_tray' || e2e_fail "trayer did not end"
e2e_check "the tray gone, the main window comes up" e2e_wait_for "$NOTICE" e2e_has_window "$MAIN"
e2e_shot tray-gone
e2e_start_tray
e2e_check "the tray back, the icon is in it again" e2e_wait_for "$NOTICE" has_icon
e2e_check "... and the window stays" e2e_has_window "$MAIN"
e2e_shot tray-back
kill -TERM "$APP_PID"
e2e_wait_exit "$APP_PID" 15 || e2e_fail "the program did not end"

# --- A StatusNotifierItem panel, on a session bus of the test's own ----------------------
kill "$E2E_TRAY_PID"
e2e_wait_for 10 eval '! e2e_has_tray' || e2e_fail "trayer did not end"
e2e_start_session_bus
ITEMS=$E2E_WORK/items
start_panel() {
    rm -f "$ITEMS" "$ITEMS.ready"
    "$PY" "$HERE/sni_host.py" "$ITEMS" >>"$E2E_WORK/host.log" 2>&1 &
    PANEL_PID=$!
    e2e_own "$PANEL_PID"
    e2e_wait_for 15 test -e "$ITEMS.ready" || e2e_fail "the watcher did not start"
}
start_panel
app=$(e2e_install_app sni)
e2e_write_ini "$app" $'[OPTION]\nStartUp=1\n'
e2e_run_app "$app"
e2e_wait_for 15 test -s "$ITEMS" || e2e_fail "the program did not register its item"
e2e_check "hidden beside the panel, no window" eval '! e2e_has_window "$MAIN"'
kill "$PANEL_PID"
e2e_wait_exit "$PANEL_PID" 10 || e2e_fail "the watcher did not end"
e2e_check "the panel gone, the main window comes up" e2e_wait_for "$NOTICE" e2e_has_window "$MAIN"
start_panel
e2e_check "the panel back, the item registers again" e2e_wait_for "$NOTICE" test -s "$ITEMS"
e2e_check "... and the window stays" e2e_has_window "$MAIN"
kill -TERM "$APP_PID"
e2e_check "the program ends on SIGTERM" e2e_wait_exit "$APP_PID" 15
e2e_finish
