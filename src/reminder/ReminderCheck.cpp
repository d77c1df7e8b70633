// The reminder check: the clock moved on by the advance, matched against the schedule rows.
#include "reminder/ReminderCheck.h"

#include "schedule/Numbers.h"
#include "schedule/Options.h"
#include "schedule/ScheduleList.h"
#include "schedule/SettingsFile.h"

#include <algorithm>
#include <climits>

namespace Reminder {

namespace {

bool isLeapYear(int year) {
    // Every fourth year, with no exception for centuries: the rule the program has always used.
    return year % 4 == 0;
}

int daysInMonth(int month, int year) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return isLeapYear(year) ? 29 : 28;
    default:
        return 31;
    }
}

// The fields of one row as the passes read them.
struct Row {
    const QByteArray &ap, &hh, &mm, &ti;
};

Row rowOf(const RowsView& rows, ListNo list, int row) {
    return {rows.field(list, row, Field::ap), rows.field(list, row, Field::hh),
            rows.field(list, row, Field::mm), rows.field(list, row, Field::ti)};
}

bool timeMatches(const Row& r, const CheckTime& at) {
    if (r.ap != (at.pm ? "PM" : "AM"))
        return false;
    int hour = Numbers::toIntDef(r.hh, 13);
    if (hour == 12)
        hour = 0;
    return hour == at.hour && Numbers::toIntDef(r.mm, 61) == at.minute && (at.second == 0 || at.second == 1);
}

// The Everyday range 1..7 (Sunday..Saturday) of a row; {0, 0} when fr or en is none of the
// editor's four texts, which no weekday satisfies.
std::pair<int, int> everydayRange(const QByteArray& fr, const QByteArray& en) {
    // In CP932, written out: the check opens no converter.
    static const QByteArray sunday("\x93\xfa");   // 日
    static const QByteArray monday("\x8c\x8e");   // 月
    static const QByteArray friday("\x8b\xe0");   // 金
    static const QByteArray saturday("\x93\x79"); // 土
    const int from = fr == sunday ? 1 : fr == monday ? 2 : 0;
    const int to = en == friday ? 6 : en == saturday ? 7 : 0;
    if (from == 0 || to == 0)
        return {0, 0};
    return {from, to};
}

} // namespace

const QByteArray& RowsView::field(ListNo list, int row, Field f) const {
    static const QByteArray none;
    const ScheduleList& l = m_schedule.list(list);
    const std::optional<int> column = columnOf(l.kind(), f);
    return column ? l.cell(row, *column) : none;
}

int advanceFrom(const QByteArray& minText) {
    const int advance = Numbers::toIntDef(minText, 10);
    return advance > 30 ? 10 : advance;
}

CheckTime checkTimeFor(const QDateTime& clock, int advance) {
    return checkTimeFor(clock.date(), clock.time(), advance);
}

CheckTime checkTimeFor(QDate date, QTime time, int advance) {
    CheckTime t;
    t.pm = time.hour() >= 12;
    t.hour = time.hour() % 12;
    t.minute = time.minute();
    t.second = time.second();
    t.weekday = weekdayListOf(date);
    t.day = date.day();

    // A negative advance is added as it is, with no borrow from the hour.
    t.minute += advance;
    if (t.minute <= 59)
        return t;
    t.minute -= 60;
    if (++t.hour <= 11)
        return t;
    t.hour = 0;
    if (!t.pm) {
        t.pm = true;
        return t;
    }
    t.pm = false;
    t.weekday = t.weekday == 7 ? 1 : t.weekday + 1;
    if (++t.day > daysInMonth(date.month(), date.year()))
        t.day = 1;
    return t;
}

CheckTime checkTimeAt(const Clock::Reading& clock, int advance) {
    const QDateTime from = QDateTime::fromSecsSinceEpoch(clock.secsSinceEpoch, Qt::LocalTime);
    CheckTime at;
    const QDateTime to = advance > 0 ? from.addSecs(60 * advance) : from;
    if (from.offsetFromUtc() != to.offsetFromUtc()) {
        const QTime t = to.time();
        at = checkTimeFor(to.date(), QTime(t.hour(), t.minute(), clock.time.second()), 0);
    } else {
        at = checkTimeFor(clock.date, clock.time, advance);
    }
    at.utcOffset = to.offsetFromUtc();
    return at;
}

std::vector<DueRow> dueRows(const RowsView& rows, const CheckTime& at) {
    std::vector<DueRow> due;
    const auto add = [&](ListNo list, int row, const Row& r) {
        due.push_back({list, row, r.ti, rows.field(list, row, Field::ch)});
    };

    for (int row = 1; row <= DataRows; ++row) {
        const Row r = rowOf(rows, EverydayList, row);
        if (r.ti.isEmpty())
            continue;
        const auto [from, to] =
            everydayRange(rows.field(EverydayList, row, Field::fr), rows.field(EverydayList, row, Field::en));
        if (from <= at.weekday && at.weekday <= to && timeMatches(r, at))
            add(EverydayList, row, r);
    }
    for (int row = 1; row <= DataRows; ++row) {
        const Row r = rowOf(rows, at.weekday, row);
        if (!r.ti.isEmpty() && timeMatches(r, at))
            add(at.weekday, row, r);
    }
    for (int row = 1; row <= DataRows; ++row) {
        const Row r = rowOf(rows, SpecialList, row);
        if (!r.ti.isEmpty() && Numbers::toIntDef(rows.field(SpecialList, row, Field::da), 32) == at.day &&
            timeMatches(r, at))
            add(SpecialList, row, r);
    }
    return due;
}

std::vector<qint64> lateSeconds(std::optional<qint64> previousCheck, const Clock::Reading& now, int advance) {
    std::vector<qint64> seconds;
    const qint64 nowSecond = now.secsSinceEpoch;
    if (previousCheck && nowSecond - *previousCheck <= 1)
        return seconds; // punctual, or the clock was set back
    // Minutes that began after this moment announce programmes that have not started yet.
    const qint64 window = 60 * std::max(advance, 1);
    const qint64 first =
        previousCheck ? std::max(*previousCheck + 1, nowSecond - window) : nowSecond - window;
    // Only seconds 0 and 1 of each minute can find a row. Whole-minute time-zone offsets keep
    // the local minutes 60 epoch seconds apart.
    const qint64 thisMinute = nowSecond - now.time.second(); // local second 0 of now's minute
    qint64 start = thisMinute;
    while (start - 60 + 1 >= first)
        start -= 60;
    for (; start <= thisMinute; start += 60) {
        if (start <= nowSecond - window)
            continue;
        for (const qint64 s : {start, start + 1})
            if (s >= first && s < nowSecond)
                seconds.push_back(s);
    }
    return seconds;
}

} // namespace Reminder

namespace {

// Below every target: a negative advance can leave the minute below 0.
constexpr std::tuple<int, bool, int, int, int> LowestTarget{INT_MIN, false, INT_MIN, INT_MIN, INT_MIN};

qint64 minuteOf(qint64 second) {
    return second >= 0 ? second / 60 : -((-second + 59) / 60);
}

} // namespace

std::vector<Reminder::DueRow> ReminderCheck::tick(const Schedule& schedule, const SettingsFile& settings,
                                                  const QDateTime& now) {
    return tick(schedule, settings, Clock::Reading{now.date(), now.time(), now.toSecsSinceEpoch()});
}

std::vector<Reminder::DueRow> ReminderCheck::tick(const Schedule& schedule, const SettingsFile& settings,
                                                  const Clock::Reading& now) {
    return tick(schedule, Reminder::advanceFrom(Options::read(settings, &Options::Values::min)), now);
}

std::vector<Reminder::DueRow> ReminderCheck::tick(const Schedule& schedule, int advance,
                                                  const Clock::Reading& now) {
    return run(Reminder::RowsView(schedule), advance, now);
}

std::vector<Reminder::DueRow> ReminderCheck::run(const Reminder::RowsView& rows, int advance,
                                                 const Clock::Reading& now) {
    using namespace Reminder;
    const qint64 nowSecond = now.secsSinceEpoch;
    const qint64 nowMinute = minuteOf(nowSecond);
    if (m_lastSecond && nowSecond < *m_lastSecond) {
        // The clock was set back: what was announced "later" may come again.
        m_announced.erase(m_announced.upper_bound({nowMinute, LastList + 1, 0, {}}), m_announced.end());
    }

    // The tick's own second, as a stateless check would see it, but for a row announced for the
    // same local minute an hour ago, before the clocks went back.
    const CheckTime at = checkTimeAt(now, advance);
    std::vector<DueRow> current;
    if (at.second <= 1) { // no row matches at any other second
        for (DueRow& r : dueRows(rows, at)) {
            if (announcedBefore(nowMinute, r, at))
                continue;
            remember(nowMinute, r, at);
            current.push_back(std::move(r));
        }
    }

    std::vector<DueRow> due;
    for (const qint64 s : lateSeconds(m_lastSecond, now, advance)) {
        const QDateTime skipped = QDateTime::fromSecsSinceEpoch(s, Qt::LocalTime);
        const CheckTime then = checkTimeAt({skipped.date(), skipped.time(), s}, advance);
        const qint64 minute = minuteOf(s);
        for (const DueRow& r : dueRows(rows, then)) {
            if (announced(minute, r) || announcedBefore(minute, r, then))
                continue;
            remember(minute, r, then);
            due.push_back(r);
        }
    }
    m_lastSecond = nowSecond;

    // Nothing older than the widest window (the advance, or an hour that comes twice) can
    // matter again.
    m_announced.erase(m_announced.begin(), m_announced.lower_bound({nowMinute - 3 * 60, 0, 0, {}}));

    due.insert(due.end(), current.begin(), current.end());
    return due;
}

ReminderCheck::Target ReminderCheck::targetOf(const Reminder::CheckTime& at) {
    return {at.day, at.pm, at.hour, at.minute, at.utcOffset};
}

void ReminderCheck::remember(qint64 minute, const Reminder::DueRow& row, const Reminder::CheckTime& at) {
    m_announced.insert({minute, row.list, row.row, targetOf(at)});
}

bool ReminderCheck::announced(qint64 minute, const Reminder::DueRow& row) const {
    const auto from = m_announced.lower_bound({minute, row.list, row.row, LowestTarget});
    return from != m_announced.end() && std::get<0>(*from) == minute && std::get<1>(*from) == row.list &&
           std::get<2>(*from) == row.row;
}

bool ReminderCheck::announcedBefore(qint64 minute, const Reminder::DueRow& row,
                                    const Reminder::CheckTime& at) const {
    const auto local = [](const Target& t) {
        return std::make_tuple(std::get<0>(t), std::get<1>(t), std::get<2>(t), std::get<3>(t));
    };
    const Target target = targetOf(at);
    return std::any_of(m_announced.begin(), m_announced.lower_bound({minute, 0, 0, {}}),
                       [&](const Announced& a) {
                           const Target& then = std::get<3>(a);
                           return std::get<1>(a) == row.list && std::get<2>(a) == row.row &&
                                  local(then) == local(target) && std::get<4>(then) != std::get<4>(target);
                       });
}
