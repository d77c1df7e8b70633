#!/usr/bin/env bash
# At login: the program starts in the same second as the panel, before the panel's
# StatusNotifierWatcher is on the bus, on a desktop that also has a legacy XEmbed tray. It
# still registers a StatusNotifierItem with the watcher once that comes, one activation opens
# the main window, and a StatusNotifierHost that registers later, or the watcher announcing the
# item, gets the icon sent again.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: sni_login_e2e.sh /path/to/tivoket}"
HERE=$(dirname "$0")
PY=/usr/bin/python3
for tool in dbus-daemon dbus-monitor dbus-send "$PY"; do
    command -v "$tool" >/dev/null || e2e_fail "missing tool: $tool"
done
"$PY" -c 'import dbus, gi' 2>/dev/null || e2e_fail "missing python3-dbus or python3-gi"
e2e_start_x
e2e_start_tray # the legacy tray, which Qt would take for good without a watcher
e2e_start_session_bus
export XDG_CURRENT_DESKTOP=XFCE

MONITOR=$E2E_WORK/monitor
dbus-monitor --session "type='signal',interface='org.kde.StatusNotifierItem'" >"$MONITOR" 2>&1 &
e2e_own $!

app=$(e2e_install_app login)
e2e_write_ini "$app" $'[OPTION]\nStartUp=1\n'
e2e_run_app "$app" "2026-12-22 10:00:00"
sleep 2 # the panel's watcher comes a moment after the program, as at login
ITEMS=$E2E_WORK/items
"$PY" "$HERE/sni_host.py" "$ITEMS" >"$E2E_WORK/host.log" 2>&1 &
e2e_own $!
e2e_wait_for 15 test -e "$ITEMS.ready" || e2e_fail "the watcher did not start"

e2e_check "the program registers its item with the late watcher" e2e_wait_for 15 test -s "$ITEMS"
e2e_check "... and docks no icon in the legacy tray" eval '[[ -z $(e2e_tray_icons) ]]'
read -r service path <"$ITEMS" || e2e_fail "no item"
"$PY" - "$service" "$path" <<'PY'
import sys, dbus
obj = dbus.SessionBus().get_object(sys.argv[1], sys.argv[2])
dbus.Interface(obj, "org.kde.StatusNotifierItem").Activate(0, 0)
PY
e2e_check "one activation opens the main window" eval 'e2e_wait_window "Tivoket Ver2.1" 10 >/dev/null'

new_icons() { grep -c 'member=NewIcon' "$MONITOR"; }
before=$(new_icons)
dbus-send --session --type=method_call --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.kde.StatusNotifierWatcher.RegisterStatusNotifierHost string:org.kde.StatusNotifierHost-late
e2e_check "a host registering later gets the icon again" e2e_wait_for 10 eval '(( $(new_icons) > before ))'
# GNOME's extension announces an item once it is in the panel, at login after the shell's
# start-up: the icon is sent again then too.
before=$(new_icons)
dbus-send --session --type=method_call --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.kde.StatusNotifierWatcher.RegisterStatusNotifierItem "string:$service"
e2e_check "the watcher announcing our item gets the icon again" e2e_wait_for 10 eval '(( $(new_icons) > before ))'
e2e_finish
