#!/usr/bin/env bash
# A day in the life: the real program in the notification area with a full timetable of 90
# used rows (several due in one minute, some across midnight and the end of the month and year),
# on a fake clock from Thursday 31 December 2026, 23:00 (DAY_START sets another start). Every due reminder must come at its
# time and no reminder at another; memory at the end stays within 10 % of memory after the
# first simulated hour.
#
# The clock does not run fast: at a speed-up the program's wake-ups keep real time, so the
# reminder's "second 0 or 1" would be hit by chance. Instead the clock jumps to a few seconds
# before each moment worth looking at (every due reminder and a set of moments that must stay
# quiet) and runs at its own pace from there. The plan visits every due moment in order, so the
# check's catch-up of skipped seconds never meets a due moment the test does not expect.
#
# The jumps exercise the program's own re-arming. The program sleeps until its next second 0 or
# 1 on a timerfd of the wall clock; libfaketime turns that moment into real time once, when it
# is armed, and sends no cancel when the fake clock jumps. So each jump is sized to make the
# wake-up that is pending fall 2 s before the next moment: there the program wakes, reads the
# jumped clock and arms second 0 of that moment's minute afresh. The jump comes right after the
# moment's second 0 (the popup seen, or a quiet moment's second 0 past), while the wake-up
# pending is second 1, a second away; a jump that comes later (a loaded machine) meets a
# wake-up up to a minute away, and is sized for that one: slower, but as exact.
#
# The fake clock is the real one plus a signed offset, so the start may lie before or after
# today's date.
#
# DAY_HOURS (default 2.5) sets the simulated span; DAY_HOURS=24 runs the whole day (about
# four minutes): bash tests/e2e/day_in_the_life_e2e.sh build/dev/tivoket. DAY_START
# ("YYYY-MM-DD HH:MM:SS", local time) sets the start; "-1 year" or "+1 year" means 23:00 of
# that day counted from today, which CI runs briefly beside the fixed start.
source "${E2E_LIB:-$(dirname "$0")/lib.sh}"
e2e_init "${1:?usage: day_in_the_life_e2e.sh /path/to/tivoket}"
HOURS=${DAY_HOURS:-2.5}
e2e_start_x
e2e_start_tray

START=${DAY_START:-"2026-12-31 23:00:00"}
if [[ $START == [+-]* ]]; then
    START="$(date -d "$START" +%F) 23:00:00"
fi
e2e_log "simulated start: $START"
app=$(e2e_install_app day)
plan=$E2E_WORK/plan.txt

# The timetable and the plan: "due EPOCH ROWS" for a moment at which the popup must come (ROWS
# rows of it due in that minute), "quiet EPOCH WHAT" for one at which it must not.
python3 - "$app.INI" "$plan" "$START" "$HOURS" <<'PY'
import datetime as dt, sys, time, os
ini_path, plan_path, start_text, hours = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
os.environ["TZ"] = os.environ.get("TZ", "Asia/Tokyo"); time.tzset()
start = dt.datetime.strptime(start_text, "%Y-%m-%d %H:%M:%S")
advance = dt.timedelta(minutes=10)
epoch = lambda t: int(time.mktime(t.timetuple()))
lists = {n: {} for n in ["SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT", "SPC", "EVD"]}
weekday_list = ["MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"]  # datetime.weekday() order

def put(name, programme, title, **extra):
    rows = lists[name]
    n = len(rows) + 1
    assert n <= 10, name
    hour12 = programme.hour % 12 or 12
    rows[n] = dict(ap="AM" if programme.hour < 12 else "PM", hh=str(hour12),
                   mm="%02d" % programme.minute, ti=title, ch=str(n), **extra)

plan = []
# Due moments every 15 minutes from 23:05; the programme is 10 minutes later. Which list a row
# goes to follows from the programme's day: the weekday list, the Special list by the day of
# the month, or the Everyday list (its range covers the start's day and the next).
first_day, next_day = weekday_list[start.weekday()], weekday_list[(start.weekday() + 1) % 7]
every_from = "日" if "SUN" in (first_day, next_day) else "月"
every_to = "土" if "SAT" in (first_day, next_day) else "金"
moment = start + dt.timedelta(minutes=5)
end = start + dt.timedelta(hours=24)
kinds = ["day", "special", "everyday"]
k = 0
while moment < end:
    programme = moment + advance
    if programme.date() != (programme - dt.timedelta(minutes=1)).date() or programme.hour == 0 and programme.minute == 0:
        group = ["day", "special", "everyday"]  # midnight: three rows in the same minute
    else:
        group = [kinds[k % 3]]
        k += 1
    placed = []
    for kind in group:
        day = weekday_list[programme.weekday()]
        if kind == "day" and len(lists[day]) < 10:
            put(day, programme, "Day %s" % programme.strftime("%a %H%M")); placed.append(kind)
        elif kind == "special" and len(lists["SPC"]) < 10:
            put("SPC", programme, "Special %s" % programme.strftime("%d %H%M"), da=str(programme.day)); placed.append(kind)
        elif kind == "everyday" and len(lists["EVD"]) < 10:
            # Its time of day on the other of the two days lies outside the span.
            put("EVD", programme, "Every %s" % programme.strftime("%H%M"), fr=every_from, en=every_to); placed.append(kind)
    if placed:
        plan.append((epoch(moment), "due", len(placed)))
    moment += dt.timedelta(minutes=15)

# Quiet moments between the due ones: rows of the other weekdays, of another day of the month,
# and of the start's day earlier in the day, at times that fall inside the span.
other_days = [n for n in ["SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"] if n not in (first_day, next_day)]
quiet_special = next(d for d in (15, 20) if d not in (start.day, (start + dt.timedelta(days=1)).day))
quiet_rows = [(n, n.capitalize()) for n in other_days] + [("SPC", "Special %d" % quiet_special),
                                                          (first_day, "First day morning")]
moment = start + dt.timedelta(minutes=12)
for name, title in quiet_rows:
    programme = moment + advance
    if name == "SPC":
        if len(lists["SPC"]) < 10:
            put("SPC", programme, title, da=str(quiet_special))
    elif name == first_day:
        if len(lists[first_day]) < 10:
            put(first_day, programme, title)   # the start's list at a time that comes only the next day
    else:
        put(name, programme, title)
    plan.append((epoch(moment), "quiet", title.replace(" ", "-")))
    moment += dt.timedelta(minutes=15)

# The rest of the 90 rows: early morning rows of days whose lists are never looked at in the
# span (the start's list only before its end, the others but the next day's not at all).
filler = start.replace(hour=6, minute=0)
for name in other_days + [first_day]:
    while len(lists[name]) < 10:
        put(name, filler + dt.timedelta(minutes=7 * len(lists[name])), "Filler %s %d" % (name, len(lists[name])))

assert sum(len(r) for r in lists.values()) == 90, sum(len(r) for r in lists.values())
out = ["[OPTION]", "min=10", "StartUp=1", "WavOnOff=1"]
for name, rows in lists.items():
    out.append("[%s]" % name)
    for n, row in sorted(rows.items()):
        out += ["%d-%s=%s" % (n, key, value) for key, value in row.items()]
open(ini_path, "wb").write(("\r\n".join(out) + "\r\n").encode("cp932"))
last = epoch(start + dt.timedelta(hours=hours))
with open(plan_path, "w") as f:
    for t, what, detail in sorted(plan):
        if t < last:
            f.write("%s %d %s\n" % (what, t, detail))
PY
[[ -s $plan ]] || e2e_fail "no plan"
e2e_log "plan: $(grep -c '^due' "$plan") due moments ($(awk '$1=="due"{s+=$3} END{print s}' "$plan") rows), $(grep -c '^quiet' "$plan") quiet ones in $HOURS hours"

# The clock: the real time plus an offset kept in a file that libfaketime reads at every call.
clock_file=$E2E_WORK/clock
# libfaketime takes "+N" or "-N" only: the sign is always written, as the offset is negative
# once the start lies before today.
jump_to() { printf '%+d\n' $(($1 - $(date +%s))) >"$clock_file"; }
clock_offset() { tr -d '+' <"$clock_file"; }
fake_now() { awk -v off="$(clock_offset)" -v now="$(date +%s.%N)" 'BEGIN { printf "%.2f", now + off }'; }
# jump_before T: the jump described above. The wake-up assumed pending is the latest it can be:
# the one after the last second 0 or 1 that has passed, 0.2 s from now included (the file's
# write); one that is in fact earlier only wakes the program earlier, which re-arms as well.
jump_before() {
    awk -v off="$(clock_offset)" -v now="$(date +%s.%N)" -v t="$1" 'BEGIN {
        x = now + off + 0.2
        minute = x - x % 60
        pending = x - minute >= 1 ? minute + 60 : minute + 1
        printf "%+d\n", off + (t - 2) - pending }' >"$clock_file"
}
fake_start=$(date -d "$START" +%s)
jump_to $((fake_start - 2))

lib=$(e2e_faketime_lib) || e2e_fail "libfaketime not found"
env LD_PRELOAD="$lib" FAKETIME_TIMESTAMP_FILE="$clock_file" FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$app" >"$E2E_WORK/day/run-day.log" 2>&1 &
APP_PID=$!
e2e_own "$APP_PID"
e2e_wait_for 20 eval '[[ -n $(e2e_tray_icons) ]]' || e2e_fail "the program did not start"

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status"; }
# Seconds (fake) from t to now, rounded down to tenths.
since() { awk -v a="$1" -v b="$(fake_now)" 'BEGIN { printf "%.1f", b - a }'; }
is_asan=0
grep -q __asan_init "$E2E_BIN" && is_asan=1

appeared=0
expected=0
wrong=0
first_hour_rss=""
mapfile -t moments <"$plan"
when() { date -d "@$1" '+%a %d %H:%M'; }
dismiss() { xdotool mousemove --window "$(e2e_popup_window)" 240 124 click 1; }
read -r _ t _ <<<"${moments[0]}"
jump_before "$t"
for ((i = 0; i < ${#moments[@]}; i++)); do
    read -r what t detail <<<"${moments[i]}"
    next=""
    ((i + 1 < ${#moments[@]})) && read -r _ next _ <<<"${moments[i + 1]}"
    ((t - fake_start >= 3600)) && [[ -z $first_hour_rss ]] && first_hour_rss=$(rss_kb)
    # Nothing before the moment (the popup was dismissed after the one before).
    while awk -v x="$(since "$t")" 'BEGIN { exit !(x < -0.3) }'; do
        if e2e_popup_window >/dev/null; then
            e2e_log "FAIL: a popup at $(since "$t") s before $(when "$t")"
            wrong=$((wrong + 1))
            break
        fi
        sleep 0.1
    done
    if [[ $what == quiet ]]; then
        # Second 0 of the quiet moment is checked by now; a popup from it would stand until
        # dismissed, so it is still seen after the jump. Second 1 follows the same rule.
        while awk -v x="$(since "$t")" 'BEGIN { exit !(x < 0.5) }'; do sleep 0.05; done
        [[ -n $next ]] && jump_before "$next"
        if e2e_wait_for 1 e2e_popup_window; then
            e2e_log "FAIL: a popup at $(when "$t"), where only $detail's row would be"
            wrong=$((wrong + 1))
            dismiss
        fi
        continue
    fi
    expected=$((expected + 1))
    if ! e2e_wait_for 4 e2e_popup_window; then
        e2e_log "FAIL: no popup at $(when "$t") ($detail rows due)"
        [[ -n $next ]] && jump_before "$next"
        continue
    fi
    late=$(since "$t")
    [[ -n $next ]] && jump_before "$next"
    if awk -v x="$late" 'BEGIN { exit !(x >= -0.3 && x < 2.3) }'; then
        appeared=$((appeared + 1))
    else
        e2e_log "FAIL: the popup of $(when "$t") came at $late s"
        wrong=$((wrong + 1))
    fi
    dismiss # 見ない
    e2e_wait_for 5 eval '! e2e_popup_window' || { e2e_log "FAIL: the popup stays after 見ない"; wrong=$((wrong + 1)); }
done
end_rss=$(rss_kb)
e2e_shot day-end

e2e_check "every due reminder came at its time ($appeared of $expected)" test "$appeared" -eq "$expected"
e2e_check "no reminder at another time" test "$wrong" -eq 0
e2e_check "the program ran the whole span" kill -0 "$APP_PID"
if [[ -n $first_hour_rss && -n $end_rss ]]; then
    e2e_log "memory: ${first_hour_rss} kB after the first hour, ${end_rss} kB at the end"
    if ((is_asan)); then
        e2e_log "AddressSanitizer holds freed memory in quarantine: memory is not compared"
    else
        e2e_check "memory at the end within 10 % of the first hour's" test $((end_rss * 10)) -le $((first_hour_rss * 11))
    fi
fi
e2e_finish
