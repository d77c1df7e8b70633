#!/usr/bin/env bash
# The real program on a StatusNotifierItem desktop: a private session bus on which a small
# watcher and host of the test's own stand in for the panel (sni_host.py). The program
# registers its item there; the item's properties carry the tip "Tivoket" and the picture;
# one activation (the host's own gesture, a click or a double click on the panel) shows the
# main window on today's tab.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: sni_e2e.sh /path/to/tivoket}"
HERE=$(dirname "$0")
PY=/usr/bin/python3
for tool in dbus-daemon compare "$PY"; do
    command -v "$tool" >/dev/null || e2e_fail "missing tool: $tool"
done
"$PY" -c 'import dbus, gi' 2>/dev/null || e2e_fail "missing python3-dbus or python3-gi"
e2e_start_x

# A session bus of the test's own, without service activation.
e2e_start_session_bus

ITEMS=$E2E_WORK/items
"$PY" "$HERE/sni_host.py" "$ITEMS" >"$E2E_WORK/host.log" 2>&1 &
e2e_own $!
e2e_wait_for 15 test -e "$ITEMS.ready" || e2e_fail "the watcher did not start"

MAIN="Tivoket Ver2.1"
app=$(e2e_install_app sni)
e2e_write_ini "$app" $'[OPTION]\nStartUp=1\n'
e2e_run_app "$app" "2026-12-22 10:00:00" # a Tuesday
e2e_check "the program registers its item with the watcher" e2e_wait_for 15 test -s "$ITEMS"
read -r service path <"$ITEMS"
e2e_check "with StartUp no window is shown" eval '! e2e_has_window "$MAIN"'

# item PROPERTY / item activate: the item seen from the panel's side.
item() {
    "$PY" - "$service" "$path" "$@" <<'PY'
import sys, dbus
bus = dbus.SessionBus()
obj = bus.get_object(sys.argv[1], sys.argv[2])
if sys.argv[3] == "activate":
    item = dbus.Interface(obj, "org.kde.StatusNotifierItem")
    item.Activate(0, 0)
else:
    value = obj.Get("org.kde.StatusNotifierItem", sys.argv[3], dbus_interface="org.freedesktop.DBus.Properties")
    if sys.argv[3] == "ToolTip":
        print(value[2])
    elif sys.argv[3] == "IconPixmap":
        print(" ".join("%dx%d:%d" % (w, h, len(data)) for w, h, data in value))
    else:
        print(value)
PY
}
e2e_check "the item's tip is \"Tivoket\"" test "$(item ToolTip)" = Tivoket
pictures=$(item IconPixmap)
e2e_log "the item's pictures: $pictures"
e2e_check "the item carries the picture" grep -qE '(16x16|32x32):[1-9]' <<<"$pictures"

# tabs WINDOW FILE: a picture of the window's tab row, the pointer out of the way.
tabs() {
    xdotool mousemove 1200 700
    sleep 0.3 # a hover highlight fades
    local x y
    x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
    import -display "$DISPLAY" -window root -crop "444x22+$x+$((y + 41))" "$2" 2>/dev/null
}
same() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }

item activate
win=$(e2e_wait_window "$MAIN" 10)
e2e_check "one activation shows the main window" test -n "$win"
[[ -n $win ]] || e2e_finish
tabs "$win" "$E2E_WORK/first.png"
e2e_shot sni-shown

# Left on another tab and hidden, it comes back on today's tab.
e2e_click_in "$win" 18 54 # SUN
tabs "$win" "$E2E_WORK/sunday.png"
e2e_check "the Sunday tab looks different" eval '! same "$E2E_WORK/first.png" "$E2E_WORK/sunday.png"'
e2e_click_in "$win" 372 20 # hide
e2e_wait_for 10 eval '! e2e_has_window "$MAIN"' || e2e_fail "the hide button does not hide"
item activate
win=$(e2e_wait_window "$MAIN" 10) || e2e_fail "the next activation shows nothing"
tabs "$win" "$E2E_WORK/again.png"
e2e_check "shown again on today's tab" same "$E2E_WORK/first.png" "$E2E_WORK/again.png"
e2e_click_in "$win" 97 54 # TUE
tabs "$win" "$E2E_WORK/tuesday.png"
e2e_check "... which is Tuesday's" same "$E2E_WORK/tuesday.png" "$E2E_WORK/again.png"
e2e_finish
