#!/usr/bin/env bash
# The guide window against a real tuner server: Mirakurun 3.9.0-rc.4 from the npm registry,
# seeded with a service and its programmes, reached over the loopback, once with the server in
# Japan's time and once in UTC (this version writes its times in UTC, +0000, in either; the
# offset it used is logged): a programme picked from the guide lands in the list of its
# weekday at the local time of the machine (Tokyo), and is saved.
# The guide files the tests use validate against the XMLTV DTD (tv_validate_file).
# Skips (77) without node and npm, or when the package cannot be installed.
version=3.9.0-rc.4
# Before lib.sh gives the test a home of its own: the package is installed once, here.
cache=${TIVOKET_E2E_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tivoket-e2e}/mirakurun-$version
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
helpers=$(dirname "$0")/helpers
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "guide_mirakurun_e2e: node and npm are needed" >&2
    exit 77
fi
if [[ ! -f $cache/node_modules/mirakurun/lib/server.js ]]; then
    mkdir -p "$cache"
    npm install --prefix "$cache" --no-audit --no-fund "mirakurun@$version" >"$cache/npm.log" 2>&1 || {
        echo "guide_mirakurun_e2e: mirakurun@$version could not be installed (see $cache/npm.log)" >&2
        exit 77
    }
fi
e2e_init "${1:?usage: guide_mirakurun_e2e.sh /path/to/tivoket}"
e2e_start_x
e2e_start_tray

if command -v tv_validate_file >/dev/null; then
    python3 "$helpers/make_guide.py" "$E2E_WORK/week.xml" "$(date +%s)" 8 7
    for file in "$(dirname "$0")/../data/guide/week.xml" "$E2E_WORK/week.xml"; do
        e2e_check "$(basename "$file") is valid XMLTV" env XMLTV_SUPPLEMENT=/usr/share/xmltv tv_validate_file "$file"
    done
fi

# start_server NAME TZ: a seeded Mirakurun on a socket, with a TCP relay on the loopback; sets
# PORT and START (the epoch second of the programme to pick, 30 to 60 minutes ahead).
start_server() {
    local name=$1 zone=$2 w=$E2E_WORK/$1
    mkdir -p "$w/etc" "$w/db"
    printf 'path: %s/mirakurun.sock\nlogLevel: 2\n' "$w" >"$w/etc/server.yml"
    printf -- '- name: none\n  types: [GR]\n  command: sleep 1\n  isDisabled: false\n' >"$w/etc/tuners.yml"
    printf -- "- name: ＮＨＫ総合\n  type: GR\n  channel: '27'\n" >"$w/etc/channels.yml"
    local now
    now=$(date +%s)
    START=$((now - now % 1800 + 1800))
    python3 - "$w/db" "$START" "$name" <<'PY'
import json, sys
db, start, name = sys.argv[1], int(sys.argv[2]), sys.argv[3]
service = {"id": 3273601024, "serviceId": 1024, "networkId": 32736, "name": "ＮＨＫ総合１・東京", "type": 1,
           "remoteControlKeyId": 1, "channel": {"type": "GR", "channel": "27"}}
programmes = []
for i, (offset, title) in enumerate([(-1800, "ニュース"), (0, f"E2E-{name} 番組表の試験"), (1800, "天気予報")]):
    programmes.append({"id": 327360102400000 + i, "eventId": 1000 + i, "serviceId": 1024, "networkId": 32736,
                       "startAt": (start + offset) * 1000, "duration": 1800000, "isFree": True, "name": title,
                       "description": "説明", "genres": [{"lv1": 0, "lv2": 0, "un1": 15, "un2": 15}]})
json.dump([service], open(f"{db}/services.json", "w"), ensure_ascii=False)
json.dump(programmes, open(f"{db}/programs.json", "w"), ensure_ascii=False)
PY
    (cd "$cache/node_modules/mirakurun" && exec env TZ="$zone" SERVER_CONFIG_PATH="$w/etc/server.yml" \
        TUNERS_CONFIG_PATH="$w/etc/tuners.yml" CHANNELS_CONFIG_PATH="$w/etc/channels.yml" \
        SERVICES_DB_PATH="$w/db/services.json" PROGRAMS_DB_PATH="$w/db/programs.json" \
        LOGO_DATA_DIR_PATH="$w/db/logo" node lib/server.js >"$w/server.log" 2>&1) &
    e2e_own $!
    e2e_wait_for 60 test -S "$w/mirakurun.sock" || e2e_fail "Mirakurun ($name) did not start: $(tail -5 "$w/server.log")"
    python3 "$helpers/unix_relay.py" "$w/mirakurun.sock" "$w/port" &
    e2e_own $!
    e2e_wait_for 20 test -s "$w/port" || e2e_fail "the relay did not start"
    PORT=$(cat "$w/port")
    e2e_wait_for 30 eval "curl -sf http://127.0.0.1:$PORT/api/iptv/xmltv | grep -q 'E2E-$name'" ||
        e2e_fail "Mirakurun ($name) serves no guide"
    curl -sf "http://127.0.0.1:$PORT/api/iptv/xmltv" >"$w/guide.xml"
}

# pick NAME ZONE: the guide window from the toolbar, reading from the remembered address; the
# programme found by its name, picked with Enter, and the row editor's OK.
pick() {
    local name=$1 zone=$2
    start_server "$name" "$zone"
    local offset
    offset=$(grep -o 'start="[0-9]* [+-][0-9]*"' "$E2E_WORK/$name/guide.xml" | head -n1 | grep -o '[+-][0-9]*"' | tr -d '"')
    e2e_log "Mirakurun in $zone writes its times with $offset"
    local app
    app=$(e2e_install_app "app-$name")
    e2e_write_ini "$app" "$(printf '[OPTION]\nGuideUrl=http://127.0.0.1:%s/api/iptv/xmltv\n' "$PORT")"
    e2e_run_app "$app"
    local main
    main=$(e2e_wait_window "Tivoket Ver2.1" 30) || e2e_fail "no main window"
    network_loaded() { grep -q libQt6Network "/proc/$APP_PID/maps"; }
    e2e_check "Qt Network is not loaded before the first download ($name)" eval '! network_loaded'
    e2e_click_in "$main" 216 20
    local guide
    guide=$(e2e_wait_window "番組表から追加" 20) || e2e_fail "no guide window from the toolbar button"
    xdotool windowfocus --sync "$guide" 2>/dev/null || true
    xdotool type --window "$guide" --delay 30 "e2e-${name,,}"
    # Enter picks the first programme found once the guide is read: until then it asks for one.
    editor_opens() {
        xdotool key --window "$guide" Return
        e2e_wait_for 1 e2e_has_window "一件別番組登録"
    }
    e2e_check "the row editor opens on the programme picked ($name)" e2e_wait_for 20 editor_opens
    e2e_check "... from a download that loaded Qt Network for it" network_loaded
    [[ $name == tokyo ]] && e2e_shot guide-window
    local editor
    editor=$(e2e_find_window "一件別番組登録" | head -n1)
    [[ -n $editor ]] && e2e_click_in "$editor" 77 188
    local day hour ap
    day=$(TZ=Asia/Tokyo date -d "@$START" +%a | tr a-z A-Z)
    hour=$(TZ=Asia/Tokyo date -d "@$START" +%H)
    ap=AM
    ((10#$hour >= 12)) && ap=PM
    saved() { iconv -f CP932 -t UTF-8 "$app.INI" | tr -d '\r' | grep -qx "1-ti=E2E-$name 番組表の試験"; }
    e2e_check "OK saves the programme ($name)" e2e_wait_for 10 saved
    local section
    section=$(iconv -f CP932 -t UTF-8 "$app.INI" | tr -d '\r' | awk -v s="[$day]" '$0 == s {on = 1; next} /^\[/ {on = 0} on')
    e2e_check "it is row 1 of $day at ${hour}:$(TZ=Asia/Tokyo date -d "@$START" +%M) in Tokyo ($name)" \
        grep -qzF "1-ap=$ap"$'\n'"1-hh=$((10#$hour % 12))"$'\n'"1-mm=$(TZ=Asia/Tokyo date -d "@$START" +%M)"$'\n'"1-ti=E2E-$name 番組表の試験"$'\n'"1-ch=ＮＨＫ総合" <<<"$section"
    kill "$APP_PID"
    e2e_wait_exit "$APP_PID" 20 || e2e_fail "the program did not end"
}

pick tokyo Asia/Tokyo
pick utc UTC
e2e_finish
