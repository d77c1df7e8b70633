# The real program typed into through a real Japanese input method (mozc under fcitx5, or
# under ibus), as a viewer types: romaji into the title with the input method on, then digits
# into the time boxes and the advance minutes while it stays on. The digits must arrive as
# digits, and the title as the input method composed it.
#
# Used by fcitx5_mozc_e2e.sh and ibus_mozc_e2e.sh as `im_test fcitx5|ibus BINARY`.
#
# mozc's server refuses to run as root: when the tests run as root, the input method and the
# program run as the user nobody (input_method_session.sh), inside a private D-Bus session.

source "${E2E_LIB:-$(dirname "$0")/lib.sh}"

# im_require PACKAGE...: a package that is not installed fails the test (scripts/install-deps
# installs it), unless this system's package sources cannot offer it at all: then the test is
# skipped (exit 77).
im_require() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' && continue
        if ! apt-cache show "$p" >/dev/null 2>&1; then
            e2e_log "SKIP: the package $p is not available from this system's package sources"
            exit 77
        fi
        e2e_fail "the package $p is not installed (scripts/install-deps installs it)"
    done
}

im_test() {
    local kind=$1 bin=$2
    case $kind in
    fcitx5) im_require fcitx5 fcitx5-mozc fcitx5-frontend-qt6 ;;
    ibus) im_require ibus ibus-mozc ;;
    esac
    e2e_init "$bin"
    e2e_start_x
    e2e_start_openbox
    e2e_start_tray

    # Everything the user's side writes lives in a folder of the user's own.
    local user=$E2E_WORK/user
    mkdir -p "$user/home" "$user/run"
    chmod 700 "$user/run"
    local app
    app=$(e2e_install_app user/app)
    e2e_write_ini "$app" $'[OPTION]\nmin=10\n'
    local run=()
    if ((EUID == 0)); then
        chmod 711 "$E2E_WORK"
        chown -R nobody:nogroup "$user"
        run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    local lib
    lib=$(e2e_faketime_lib) || e2e_fail "libfaketime not found"
    e2e_log "typing through $kind and mozc"
    env HOME="$user/home" XDG_CONFIG_HOME="$user/home/.config" XDG_CACHE_HOME="$user/home/.cache" \
        XDG_RUNTIME_DIR="$user/run" IM_FAKETIME_LIB="$lib" \
        timeout 240 "${run[@]}" dbus-run-session -- \
        bash "$(dirname "${BASH_SOURCE[0]}")/input_method_session.sh" "$kind" "$app" "$user" \
        >"$user/session.log" 2>&1
    local rc=$?
    cat "$user/session.log" >&2
    ((rc == 0)) || e2e_fail "the typing session failed ($rc)"

    # The row as saved: the weekday list of the fake day (a Tuesday), its first row.
    local saved
    saved=$(iconv -f CP932 -t UTF-8 "$app.INI" | tr -d '\r')
    local want
    for want in '1-ap=PM' '1-hh=8' '1-mm=30' '1-ti=にゅーすあ' 'min=25'; do
        e2e_check "saved $want" grep -qxF "$want" <<<"$saved"
    done
    e2e_finish
}
