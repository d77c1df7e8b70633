#!/usr/bin/env bash
# Starting at login: the program installed from its build, its desktop entry copied into the
# user's autostart folder as the desktops' autostart settings do, and started from there the
# way an XDG autostart launcher does. With StartUp it comes up in the notification area only,
# and its window, once shown, carries the icon in every size.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: autostart_e2e.sh /path/to/tivoket}"

MAIN="Tivoket Ver2.1"
has_icon() { [[ -n $(e2e_tray_icons) ]]; }
no_window() { [[ -z $(e2e_find_window "$1") ]]; }

# entry_key FILE KEY: a key's value in the [Desktop Entry] group.
entry_key() {
    awk -v key="$2" '
        /^\[/ { group = $0; next }
        group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$1"
}

# --- The installed files, and the entry in the autostart folder -----------------------
prefix=$E2E_WORK/prefix
cmake --install "$(dirname "$E2E_BIN")" --prefix "$prefix" >"$E2E_WORK/install.log" 2>&1 ||
    e2e_fail "installing the build failed: $(tail -n 5 "$E2E_WORK/install.log")"
entries=("$prefix"/share/applications/*.desktop)
e2e_check "one desktop entry is installed" test "${#entries[@]}" -eq 1 -a -f "${entries[0]}"
installed=${entries[0]}
id=$(basename "$installed" .desktop)
e2e_check "its icon is installed under the same id" \
    test "$(entry_key "$installed" Icon)" = "$id" -a -f "$prefix/share/icons/hicolor/48x48/apps/$id.png"

mkdir -p "$XDG_CONFIG_HOME/autostart"
cp "$installed" "$XDG_CONFIG_HOME/autostart/"
entry=$XDG_CONFIG_HOME/autostart/$id.desktop
export PATH=$prefix/bin:$PATH

# What an autostart launcher looks at before it starts an entry.
e2e_check "the entry is an application" test "$(entry_key "$entry" Type)" = Application
e2e_check "... not hidden" test "$(entry_key "$entry" Hidden)" != true
e2e_check "... for every desktop (no OnlyShowIn, NotShowIn)" \
    test -z "$(entry_key "$entry" OnlyShowIn)$(entry_key "$entry" NotShowIn)"
e2e_check "its TryExec is found on the PATH" command -v "$(entry_key "$entry" TryExec)"
read -ra command <<<"$(entry_key "$entry" Exec)"
e2e_check "its Exec starts the installed program, with no field codes" \
    test "${#command[@]}" -eq 1 -a "$(command -v "${command[0]}")" = "$prefix/bin/tivoket"

# --- Login: the notification area is up, the program starts from the entry -------------
e2e_start_x
e2e_start_tray
e2e_write_ini "$prefix/bin/tivoket" $'[OPTION]\nStartUp=1\n'
log=$E2E_WORK/autostart.log
"${command[@]}" >"$log" 2>&1 &
APP_PID=$!
e2e_own "$APP_PID"
e2e_check "started from the autostart entry, the icon appears" e2e_wait_for 15 has_icon
e2e_check "... and with StartUp no window is shown" no_window "$MAIN"
e2e_shot autostart-tray

icon=$(e2e_tray_icons | head -n1)
# On an XEmbed tray a single click is no gesture of the icon's: only the double click shows.
e2e_click_in "$icon" 11 15
e2e_check "a single click on the icon shows nothing" eval '! e2e_wait_for 2 e2e_has_window "$MAIN"'
sleep 1 # past the double-click time, so the pair below is a pair of its own
e2e_click_in "$icon" 11 15 2
win=$(e2e_wait_window "$MAIN" 10)
e2e_check "a double click on the icon shows the main window" test -n "$win"
if [[ -n $win ]]; then
    # _NET_WM_ICON: width, height, then the pixels, for each picture of the icon.
    sizes=$(xprop -id "$win" -notype 32c _NET_WM_ICON | tr -d ',' |
        awk '{ i = 3; while (i < NF) { w = $i; h = $(i + 1); print w "x" h; i += 2 + w * h } }')
    for size in 16x16 32x32 48x48 64x64; do
        e2e_check "the window icon holds a $size picture" grep -qx "$size" <<<"$sizes"
    done
fi
e2e_kill -TERM "$APP_PID"
e2e_check "the program ends on SIGTERM" e2e_wait_exit "$APP_PID" 15
e2e_check "... with exit code 0" test "${E2E_RC:-1}" -eq 0

e2e_finish
