#!/usr/bin/env bash
# The real program with a real notification server (dunst) on a private session bus, read
# back with dbus-monitor: each reminder is a notice with the programme and its channel under
# the program's name and icon, without a sound of its own; the choices 時間延長 and 見る on the
# notice answer like the popup's buttons and take the notice back; a snooze's re-alert
# replaces the notice of a newer reminder; a reminder nobody answers goes to the server's
# history, and is withdrawn from there when the popup is answered after all.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: notices_e2e.sh /path/to/tivoket}"
HERE=$(dirname "$0")
PY=/usr/bin/python3
for tool in dbus-daemon dbus-monitor dunst dunstctl iconv "$PY"; do
    command -v "$tool" >/dev/null || e2e_fail "missing tool: $tool"
done
e2e_start_x
e2e_start_tray

# A session bus of the test's own, without service activation.
e2e_start_session_bus

# dunst's menu of a notice's choices goes to a script of the test: it picks the line that
# holds the text in $CHOICE.
CHOICE=$E2E_WORK/choice
cat >"$E2E_WORK/menu.sh" <<MENU
#!/bin/sh
grep -F "\$(cat '$CHOICE')" | head -n 1
MENU
chmod +x "$E2E_WORK/menu.sh"
mkdir -p "$E2E_WORK/dunst"
cat >"$E2E_WORK/dunst/dunstrc" <<RC
[global]
dmenu = $E2E_WORK/menu.sh
[urgency_normal]
timeout = 0
# The reminder nobody answers: the server's time-out takes it to the history.
[unanswered]
summary = "映画*"
timeout = 3
RC
dbus-monitor >"$E2E_WORK/monitor.log" 2>&1 &
e2e_own $!
dunst -config "$E2E_WORK/dunst/dunstrc" >"$E2E_WORK/dunst.log" 2>&1 &
e2e_own $!
e2e_wait_for 15 dunstctl count || e2e_fail "dunst did not start"
caps=$(dbus-send --session --print-reply --dest=org.freedesktop.Notifications /org/freedesktop/Notifications \
    org.freedesktop.Notifications.GetCapabilities)
offers_actions=0
grep -q '"actions"' <<<"$caps" && offers_actions=1

traffic() { "$PY" "$HERE/notices_monitor.py" "$E2E_WORK/monitor.log"; }
# has COUNT PATTERN: at least COUNT lines of the traffic match the extended regex.
has() { (($(traffic | grep -cE "$2") >= $1)); }
displayed() { dunstctl count displayed; }
choose() {
    printf '%s\n' "$1" >"$CHOICE"
    dunstctl context
}
popup_shown() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
popup_hidden() { ! popup_shown "$1"; }

# Tuesday: ドラマ at 20:00 on NHK, ニュース at 20:01 without a channel, 映画 at 20:02 on ＢＳ.
app=$(e2e_install_app notices)
printf '%s\n' '[OPTION]' 'min=10' 'StartUp=1' \
    '[TUE]' '1-ap=PM' '1-hh=8' '1-mm=00' '1-ti=ドラマ' '1-ch=NHK' \
    '2-ap=PM' '2-hh=8' '2-mm=01' '2-ti=ニュース' '2-ch=' \
    '3-ap=PM' '3-hh=8' '3-mm=02' '3-ti=映画' '3-ch=ＢＳ' |
    iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$app.INI"
e2e_run_app "$app" "2026-12-22 19:49:57"
e2e_wait_for 15 e2e_popup_window || e2e_fail "no popup at 19:50:00"
popup=$(e2e_popup_window)

TAB=$'\t'
e2e_check "one notice with the programme and the channel, under the program's name and icon, no sound" \
    e2e_wait_for 5 has 1 "^Notify${TAB}Tivoket${TAB}0${TAB}org\.example\.Tivoket${TAB}ドラマの時間ですぅ！${TAB}NHKチャンに急ぐですぅ！${TAB}default,表示,watch,見る,snooze,時間延長${TAB}true${TAB}-1$"
e2e_wait_for 5 has 1 '^NotifyReply' || e2e_fail "the server gave the notice no id"
first=$(traffic | awk -F'\t' '$1 == "NotifyReply" {print $2; exit}')
e2e_check "dunst shows it" e2e_wait_for 5 eval '(($(displayed) == 1))'
e2e_shot notice
e2e_wait_past_due "$APP_PID"
e2e_check "the second due second adds no notice" eval '(($(traffic | grep -c "^Notify$TAB") == 1))'

if ((offers_actions)); then
    # 時間延長 on the notice: the snooze dialog; a minute's snooze hides the popup and takes the notice back.
    choose "時間延長"
    e2e_check "the choice reaches the program" e2e_wait_for 5 has 1 "^ActionInvoked${TAB}${first}${TAB}snooze$"
    dialog=$(e2e_wait_window "延長時間入力" 10) || e2e_fail "時間延長 on the notice opened no snooze dialog"
    xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 50 1
    e2e_click_in "$dialog" 48 140 # O   K
    e2e_wait_for 10 popup_hidden "$popup" || e2e_fail "the popup stays after the snooze"
    e2e_check "the snooze takes the notice back" e2e_wait_for 5 has 1 "^CloseNotification${TAB}${first}$"

    # 19:51:00: ニュース on the popup, a new notice; about 19:51:05 the snooze's re-alert replaces it.
    e2e_wait_for 70 has 1 "^Notify${TAB}Tivoket${TAB}0${TAB}[^$TAB]*${TAB}ニュースの時間ですぅ！${TAB}${TAB}" ||
        e2e_fail "no notice for the 20:01 programme"
    second=$(traffic | awk -F'\t' '$1 == "NotifyReply" {id = $2} END {print id}')
    e2e_check "the newer reminder is a notice of its own" test "$second" != "$first"
    e2e_check "the re-alert replaces it" e2e_wait_for 60 has 1 \
        "^Notify${TAB}Tivoket${TAB}${second}${TAB}[^$TAB]*${TAB}ドラマの時間ですぅ！${TAB}NHKチャンに急ぐですぅ！"
    e2e_check "dunst shows the one notice" e2e_wait_for 5 eval '(($(displayed) == 1))'

    # 見る on the notice: the chooser, the popup hidden, the notice taken back.
    choose "見る"
    e2e_check "見る reaches the program" e2e_wait_for 5 has 1 "^ActionInvoked${TAB}${second}${TAB}watch$"
    e2e_check "見る hides the popup" e2e_wait_for 5 popup_hidden "$popup"
    chooser_shown() {
        local id
        for id in $(e2e_find_window Tivoket); do
            [[ $id != "$popup" ]] && xwininfo -id "$id" | grep -qzE 'Width: 410.*Height: 170' && return 0
        done
        return 1
    }
    e2e_check "見る shows the chooser" e2e_wait_for 5 chooser_shown
    e2e_check "見る takes the notice back" e2e_wait_for 5 has 1 "^CloseNotification${TAB}${second}$"
else
    e2e_log "the server offers no actions: the choices are not tried"
fi

# 19:52:00: 映画, and nobody answers. The server's time-out moves the notice to its history;
# 見ない afterwards still withdraws it (Plasma would keep it there as unread).
e2e_wait_for 80 has 1 "${TAB}映画の時間ですぅ！${TAB}ＢＳチャンに急ぐですぅ！" || e2e_fail "no notice for the 20:02 programme"
e2e_wait_for 5 popup_shown "$popup" || e2e_fail "no popup for the 20:02 programme"
last=$(traffic | awk -F'\t' '$1 == "NotifyReply" {id = $2} END {print id}')
e2e_check "unanswered, it goes to the server's history" e2e_wait_for 10 has 1 "^NotificationClosed${TAB}${last}${TAB}1$"
e2e_check "where it is kept" eval 'dunstctl history | grep -q "映画の時間ですぅ！"'
e2e_click_in "$popup" 240 124 # 見ない
e2e_wait_for 5 popup_hidden "$popup" || e2e_fail "見ない left the popup"
e2e_check "見ない on a popup whose notice has expired withdraws it" \
    e2e_wait_for 5 has 1 "^CloseNotification${TAB}${last}$"
e2e_check "no second sound is asked of the server" eval '! traffic | grep "^Notify$TAB" | grep -qv "${TAB}true${TAB}-1$"'

e2e_finish
