# The user's side of input_method.sh, run inside a private D-Bus session: the input method,
# the program on a fake Tuesday, and the typing. Arguments: fcitx5|ibus PROGRAM FOLDER.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
kind=$1 app=$2 work=$3
failed=0
# mozc's server and renderer leave the process tree that started them: they are this test's
# when they run in its home folder.
mozc_of_this_test() {
    local p
    for p in $(pgrep -u "$(id -u)" -x 'mozc_(server|renderer)'); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "HOME=$HOME" && echo "$p"
    done
}
cleanup() {
    e2e_end_own
    wait 2>/dev/null
    local mozc
    mozc=$(mozc_of_this_test)
    [[ -n $mozc ]] && kill $mozc 2>/dev/null
}
trap cleanup EXIT
check() {
    local what=$1
    shift
    if "$@"; then e2e_log "ok: $what"; else e2e_log "FAIL: $what"; failed=1; fi
}
shot() { import -window root "$work/$1.png" 2>/dev/null; [[ -n ${E2E_SHOTS:-} ]] && cp "$work/$1.png" "$E2E_SHOTS/" 2>/dev/null; return 0; }
keys() { xdotool key --delay 120 "$@"; sleep 0.4; }
type_slowly() { xdotool type --delay 150 "$1"; sleep 0.4; }

case $kind in
fcitx5)
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    printf '%s\n' '[Groups/0]' 'Name=Default' 'Default Layout=us' 'DefaultIM=mozc' '' \
        '[Groups/0/Items/0]' 'Name=keyboard-us' 'Layout=' '' '[Groups/0/Items/1]' 'Name=mozc' 'Layout=' '' \
        '[GroupOrder]' '0=Default' >"$XDG_CONFIG_HOME/fcitx5/profile"
    fcitx5 -r >"$work/fcitx5.log" 2>&1 &
    e2e_own $!
    # Asked over the bus without starting it: a second fcitx5 started by the bus would win.
    fcitx5_up() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 | grep -q 'boolean true'
    }
    e2e_wait_for 30 fcitx5_up || { e2e_log "FAIL: fcitx5 does not answer"; exit 1; }
    export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
    im_on() { fcitx5-remote -o; sleep 0.3; }
    im_is_on() { [[ $(fcitx5-remote) == 2 ]]; }
    ;;
ibus)
    ibus-daemon --replace --panel disable >"$work/ibus.log" 2>&1 &
    e2e_own $!
    # `ibus engine NAME` ends with 1 even when it has set the engine: ask which one is set.
    mozc_set() { ibus engine mozc-jp >/dev/null 2>&1; [[ $(ibus engine 2>/dev/null) == mozc-jp ]]; }
    e2e_wait_for 30 mozc_set || { e2e_log "FAIL: ibus does not take the mozc engine"; exit 1; }
    export QT_IM_MODULE=ibus
    # mozc's own key for its hiragana mode.
    im_on() { keys Hiragana_Katakana; }
    im_is_on() { [[ $(ibus engine) == mozc-jp ]]; }
    ;;
esac

LD_PRELOAD="$IM_FAKETIME_LIB" FAKETIME="@2026-12-22 10:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$app" >"$work/run-app.log" 2>&1 &
app_pid=$!
e2e_own "$app_pid"
main=$(e2e_wait_window "Tivoket Ver2.1" 30) || { e2e_log "FAIL: no main window"; exit 1; }
# The icon is in the notification area: the program has settled.
e2e_wait_for 20 eval '[[ -n $(e2e_tray_icons) ]]' || { e2e_log "FAIL: no icon"; exit 1; }

# The row editor of Tuesday's first row; AM/PM chosen from its list with the arrow key.
e2e_click_in "$main" 200 101
editor=$(e2e_wait_window "一件別番組登録" 15) || { e2e_log "FAIL: no row editor"; exit 1; }
sleep 0.5
keys Down Down
keys Tab Tab Tab # to the title
im_on
type_slowly nyu-su
keys Return # commits the composed text
check "the input method is on after the title" im_is_on
keys shift+Tab # the minute box
type_slowly 30
keys shift+Tab # the hour box
type_slowly 8
check "the input method is still on" im_is_on
shot editor-typed
keys Tab Tab End # back to the title, where the input method composes again
type_slowly a
keys Return
shot editor-title-again
keys Tab Tab space # Ｏ   Ｋ
check "the editor closes with OK" e2e_wait_for 10 eval '! e2e_has_window "一件別番組登録"'

# The options: the advance minutes typed with the input method on.
e2e_click_in "$main" 284 20
options=$(e2e_wait_window "オプション" 15) || { shot no-options; e2e_log "FAIL: no options dialog"; exit 1; }
sleep 0.5
keys Tab Tab # from Cancel over the tabs to the minutes
im_on
keys ctrl+a
type_slowly 25
check "the input method is on in the options" im_is_on
shot options-typed
keys shift+Tab shift+Tab shift+Tab # back to Ｏ   Ｋ
keys space
check "the options close with OK" e2e_wait_for 10 eval '! e2e_has_window "オプション"'

e2e_kill -TERM "$app_pid" # saves and ends
e2e_wait_for 20 eval '! kill -0 '"$app_pid"
exit "$failed"
