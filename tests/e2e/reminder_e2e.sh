#!/usr/bin/env bash
# The real program on a fake clock: a Tuesday programme at 20:00 is announced at 19:50:00
# with its sound, not before; a one-minute snooze hides the popup and it comes back once.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: reminder_e2e.sh /path/to/tivoket}"
e2e_start_x
e2e_start_tray

e2e_sound_to_file

app=$(e2e_install_app reminder)
e2e_make_wave "$E2E_WORK/chime.wav" "$E2E_WORK/chime.pcm"
printf '%s\n' '[OPTION]' 'min=10' 'StartUp=1' "Wave=$E2E_WORK/chime.wav" 'WavOnOff=0' \
    '[TUE]' '1-ap=PM' '1-hh=8' '1-mm=00' '1-ti=ニュース７' '1-ch=８' |
    iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >"$app.INI"

no_popup() { ! e2e_popup_window; }
sound_arrived() { cmp -s "$SOUND_OUT" "$E2E_WORK/chime.pcm"; }
sound_library_loaded() { grep -q libcanberra "/proc/$APP_PID/maps"; }
now() { date +%s.%N; }
elapsed_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
between() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x >= lo && x <= hi) }'; }

# The fake clock starts at 19:49:55 when the program starts, so 19:50:00 is 5 s later.
started=$(now)
e2e_run_app "$app" "2026-12-22 19:49:55"
e2e_wait_for 15 eval '[[ -n $(e2e_tray_icons) ]]' || e2e_fail "the program did not start"
e2e_check "no popup before 19:50:00" e2e_wait_for 1 no_popup
e2e_check "the sound library is not loaded before the first sound" eval '! sound_library_loaded'
while between "$(elapsed_since "$started")" 0 4.5; do
    e2e_popup_window >/dev/null && e2e_fail "the popup came at $(elapsed_since "$started") s, before 19:50:00"
    sleep 0.1
done
e2e_wait_for 10 e2e_popup_window || e2e_fail "no popup by 19:50:10"
shown_after=$(elapsed_since "$started")
e2e_check "the popup comes at 19:50:00 (after ${shown_after} s)" between "$shown_after" 4.5 7
e2e_check "the configured WAVE plays" e2e_wait_for 5 sound_arrived
e2e_check "... through the sound library, loaded for it" sound_library_loaded
popup=$(e2e_popup_window)
geometry=$(xwininfo -id "$popup")
e2e_check "the popup is centred on the screen" \
    grep -qzE 'Absolute upper-left X: +435.*Absolute upper-left Y: +315' <<<"$geometry"
e2e_shot reminder-popup

# Past the due seconds 0 and 1, so no further tick brings the popup back at once.
e2e_wait_past_due "$APP_PID"
rm -f "$SOUND_OUT"
e2e_click_in "$popup" 152 124  # 時間延長
dialog=$(e2e_wait_window "延長時間入力" 10) || e2e_fail "no snooze dialog"
e2e_shot snooze-dialog
xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 1
e2e_click_in "$dialog" 48 140  # O   K
e2e_wait_for 10 no_popup || e2e_fail "the popup stays after a snooze"
snoozed=$(now)
e2e_log "snoozed for one minute"

while between "$(elapsed_since "$snoozed")" 0 58; do
    e2e_popup_window >/dev/null && e2e_fail "the popup came back after $(elapsed_since "$snoozed") s, before the minute"
    sleep 0.5
done
e2e_wait_for 15 e2e_popup_window || e2e_fail "the popup did not come back after the snooze"
back_after=$(elapsed_since "$snoozed")
e2e_check "it comes back after one minute (${back_after} s)" between "$back_after" 59 63
e2e_check "with its sound again" e2e_wait_for 5 sound_arrived
e2e_shot reminder-back

e2e_click_in "$(e2e_popup_window)" 240 124  # 見ない
e2e_check "見ない hides it" e2e_wait_for 10 no_popup
e2e_finish
