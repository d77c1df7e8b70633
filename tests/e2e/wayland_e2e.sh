#!/usr/bin/env bash
# The real program on a Wayland compositor with no X server (weston's headless backend): it
# comes up through Qt's Wayland plugin, keeps running, shows the reminder with its rounded
# corners (the compositor cuts no window to a shape: the corners are transparent) as a child of
# the main window that is up, and ends on SIGTERM like anywhere else.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: wayland_e2e.sh /path/to/tivoket}"
command -v weston >/dev/null || e2e_fail "missing tool: weston"

# A native Wayland session: the session type says so and there is no X server to fall back on.
unset DISPLAY QT_QPA_PLATFORM
export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=tivoket-e2e
# Pixman draws the screen (the default headless renderer draws nothing), and --debug lets
# weston-screenshooter take a picture of it.
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 --use-pixman --debug \
    --width=1280 --height=800 >"$E2E_WORK/weston.log" 2>&1 &
e2e_own $!
e2e_wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || e2e_fail "weston did not start"

app=$(e2e_install_app wl)
e2e_write_ini "$app" $'[TUE]\n1-ap=PM\n1-hh=8\n1-mm=00\n1-ti=News\n'
# The client's protocol log (on standard error) shows what the reminder asks of the compositor.
WAYLAND_DEBUG=1 e2e_run_app "$app" "2026-12-22 19:49:52" # due at 19:50 (ten minutes ahead)
log=$APP_LOG
# Without the platform plugin Qt ends the program at once; give start-up a few seconds.
sleep 3
e2e_check "the program is running on Wayland" kill -0 "$APP_PID"
e2e_check "Qt found its platform plugin" sh -c "! grep -q 'platform plugin' '$log'"

# The reminder's face: the box around its yellow pixels, whose corner lies outside the
# rounded shape and so shows what is behind the window.
shot=$E2E_WORK/screen.png
yellow_box() { convert "$shot" -fill black +opaque '#FFFF00' -format '%@' info: 2>/dev/null; }
# A picture of the screen; true once it shows the reminder (at least 400 x 160 of yellow).
reminder_shown() {
    rm -f "$E2E_WORK"/wayland-screenshot-*.png
    (cd "$E2E_WORK" && timeout 20 weston-screenshooter >/dev/null 2>&1) || return 1
    mv "$E2E_WORK"/wayland-screenshot-*.png "$shot" 2>/dev/null || return 1
    local w h
    read -r w h _ <<<"$(yellow_box | tr 'x+' '  ')"
    [[ ${w:-0} -ge 400 && ${h:-0} -ge 160 ]]
}
if command -v weston-screenshooter >/dev/null; then
    e2e_check "the reminder comes up" e2e_wait_for 40 reminder_shown
    [[ -n ${E2E_SHOTS:-} && -d ${E2E_SHOTS:-} ]] && cp "$shot" "$E2E_SHOTS/wayland-reminder.png"
    box=$(yellow_box)
    e2e_log "the reminder's yellow: $box"
    read -r w h x y <<<"$(tr 'x+' '  ' <<<"$box")"
    pixel() { convert "$shot" -format "%[hex:p{$1,$2}]" info:; }
    e2e_check "its corners are round: outside them the screen shows through" \
        test "$(pixel "$x" "$y")" != FFFF00 -a "$(pixel $((x + w - 1)) $((y + h - 1)))" != FFFF00
    e2e_check "... and its face is yellow within" test "$(pixel $((x + 8)) $((y + h / 2)))" = FFFF00
fi
# The main window (the first toplevel) is up as the reminder comes: the reminder is its child.
main_toplevel=$(grep -m1 -o 'get_toplevel(new id xdg_toplevel@[0-9]*' "$log" | grep -o 'xdg_toplevel@[0-9]*')
e2e_check "the reminder is the main window's child (set_parent)" \
    grep -q "set_parent(${main_toplevel:-none})" "$log"
e2e_kill -TERM "$APP_PID"
e2e_wait_exit "$APP_PID" 20 || e2e_fail "the program did not end on SIGTERM"
e2e_check "SIGTERM ends it with 0" test "$E2E_RC" -eq 0
e2e_finish
