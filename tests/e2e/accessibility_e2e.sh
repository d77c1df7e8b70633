#!/usr/bin/env bash
# The real program as a screen reader sees it, through AT-SPI on a private session bus: the
# reminder is an alert that carries its two lines and is announced as it appears, the chooser
# a dialog, the grids' columns are named by their captions, every button has a name (the
# minutes spinner's arrows too), and the About box has one OK button.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: accessibility_e2e.sh /path/to/tivoket}"
HERE=$(dirname "$0")
PY=$E2E_PY
e2e_start_x
e2e_start_tray
e2e_start_atspi

EVENTS=$E2E_WORK/events
"$PY" "$HERE/atspi_tree.py" events "$EVENTS" >"$E2E_WORK/events.log" 2>&1 &
e2e_own $!
e2e_wait_for 20 test -e "$EVENTS.ready" || e2e_fail "the accessibility bus did not come up"

TREE=$E2E_WORK/tree
read_tree() { "$PY" "$HERE/atspi_tree.py" tree Tivoket >"$TREE.$1" 2>&1; cp "$TREE.$1" "$TREE"; }
# has LINE: the last tree read holds that object (role|name|description, after the indent).
has() { sed 's/^ *//' "$TREE" | grep -qxF -- "$1"; }
# read_tree_with NAME LINE...: reads the tree until it holds every LINE: the window just shown
# has reached the bridge, so what is missing from the tree then is missing from the window.
read_tree_with() {
    local name=$1
    shift
    tree_holds() {
        read_tree "$name"
        local want
        for want in "$@"; do has "$want" || return 1; done
    }
    e2e_wait_for 10 tree_holds "$@" || e2e_log "the tree does not hold all of: $*"
}
announced() { e2e_wait_for 10 grep -qF "$1" "$EVENTS"; }
# The windows' lines (depth 1) and the push buttons without a name.
windows() { grep -E '^  [^ ]' "$TREE" | sed 's/^ *//'; }
unnamed_buttons() { sed 's/^ *//' "$TREE" | grep -E '^push button\|\|' || true; }

MAIN="Tivoket Ver2.1"
app=$(e2e_install_app a11y)
e2e_write_ini "$app" $'[TUE]\n1-ap=PM\n1-hh=8\n1-mm=00\n1-ti=News\n1-ch=NHK\n'
e2e_run_app "$app" "2026-12-22 19:49:55" # due at 19:50 (ten minutes ahead)
main=$(e2e_wait_window "$MAIN") || e2e_fail "no main window"
e2e_wait_for 20 e2e_popup_window >/dev/null || e2e_fail "no reminder"
popup=$(e2e_popup_window)
LINES='Newsの時間ですぅ！\nNHKチャンに急ぐですぅ！'
read_tree_with popup "alert|Tivoket|$LINES" "table|TUE|クリックして編集" "table|Everyday|クリックして編集" "push button|見ない|"
e2e_log "windows: $(windows | tr '\n' ' ')"
e2e_check "the reminder is an alert named Tivoket with its two lines" has "alert|Tivoket|$LINES"
e2e_check "... announced as it appears" announced "|alert|Tivoket|$LINES"
e2e_check "the Tuesday grid's columns are named by their captions" grep -qxF '    columns: A/P, 時, 分, 番組タイトル, ＣＨ' <(sed 's/^ *//; s/^/    /' "$TREE")
e2e_check "... the Special grid's too" grep -qF 'columns: 日, A/P, 時, 分, 番組タイトル, ＣＨ' "$TREE"
e2e_check "... and the Everyday grid's" grep -qF 'columns: 自, 至, A/P, 時, 分, 番組タイトル, ＣＨ' "$TREE"
e2e_check "every button of the main window and the reminder has a name" test -z "$(unnamed_buttons)"

# The snooze dialog over the reminder.
e2e_click_in "$popup" 152 124 # 時間延長
snooze=$(e2e_wait_window "延長時間入力" 10) || e2e_fail "no snooze dialog"
read_tree_with snooze "dialog|延長時間入力|"
e2e_check "the snooze dialog is a dialog" has "dialog|延長時間入力|"
e2e_check "... whose buttons all have names" test -z "$(unnamed_buttons)"
e2e_click_in "$snooze" 136 140 # Cancel
e2e_wait_for 10 eval '! e2e_has_window 延長時間入力' || e2e_fail "the snooze dialog stays"

# The chooser.
e2e_click_in "$popup" 60 124 # 見　る
# The chooser has the reminder's size and name: wait for the reminder's own window to go.
e2e_wait_for 10 eval '! xwininfo -id "$popup" | grep -q IsViewable' || e2e_fail "the reminder stays"
read_tree_with chooser "dialog|Tivoket|どうやってＴＶを見ますぅ？"
e2e_check "the chooser is a dialog named Tivoket with its question" has "dialog|Tivoket|どうやってＴＶを見ますぅ？"
e2e_check "... announced as it appears" announced "|dialog|Tivoket|どうやってＴＶを見ますぅ？"
e2e_check "... whose buttons all have names" test -z "$(unnamed_buttons)"
chooser=$(xdotool search --onlyvisible --name '^Tivoket$' | head -n1)
xdotool windowfocus --sync "$chooser" 2>/dev/null
xdotool key --clearmodifiers Escape

# The About box and the options dialog, opened from the main window.
e2e_click_in "$main" 308 20 # バージョン情報
e2e_wait_window "ﾊﾞｰｼﾞｮﾝ情報" 10 >/dev/null || e2e_fail "no About box"
e2e_click_in "$main" 284 20 # オプション
e2e_wait_window "オプション" 10 >/dev/null || e2e_fail "no options dialog"
read_tree_with dialogs "dialog|ﾊﾞｰｼﾞｮﾝ情報|" "push button|OK|" "push button|増やす|"
about() { awk '/^  dialog\|ﾊﾞｰｼﾞｮﾝ情報\|/ {on = 1; next} /^  [^ ]/ {on = 0} on' "$TREE" | sed 's/^ *//'; }
e2e_check "the About box is a dialog" has "dialog|ﾊﾞｰｼﾞｮﾝ情報|"
e2e_check "... with one button, OK" test "$(about | grep -c '^push button|')" -eq 1 -a "$(about | grep -c '^push button|OK|')" -eq 1
e2e_check "the minutes spinner's arrows are named" eval 'has "push button|増やす|" && has "push button|減らす|"'
e2e_check "every button of the dialogs has a name" test -z "$(unnamed_buttons)"
e2e_shot dialogs

# The row editor says its heading line; the notice after its Cancel is announced as a
# notification with its text.
for name in オプション ﾊﾞｰｼﾞｮﾝ情報; do
    xdotool windowfocus --sync "$(e2e_find_window "$name" | head -n1)" 2>/dev/null
    xdotool key --clearmodifiers Escape
    e2e_wait_for 10 eval "! e2e_has_window $name" || e2e_fail "$name stays open"
done
e2e_click_in "$main" 200 101 # the first Tuesday row's title
editor=$(e2e_wait_window "一件別番組登録" 10) || e2e_fail "no row editor"
sleep 1
read_tree editor
HEADING=火曜日の1行目を編集
e2e_check "the row editor carries its heading line" has "dialog|一件別番組登録|$HEADING"
e2e_check "... and its heading's panel is named by it" grep -qE "^ +[a-z ]+\|$HEADING\|" "$TREE"
e2e_click_in "$editor" 285 188 # Ｃａｎｃｅｌ
e2e_check "the notice is announced as a notification with its text" \
    e2e_wait_for 10 grep -qE "\|notification\|[^|]+\|編集をキャンセルしました。$" "$EVENTS"
e2e_finish
