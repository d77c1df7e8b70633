// The reminder check, run at seconds 0 and 1 of each minute: which rows are due at this clock reading.
#pragma once

#include "platform/Clock.h"
#include "schedule/ScheduleTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

class Schedule;
class SettingsFile;

namespace Reminder {

// The fields the check reads, of rows 1..10 of the nine lists, read where they are held, so
// each check sees them as they are at that moment. A check looks at three lists only and
// makes no copy of what it does not find due. Valid while the schedule lives.
class RowsView {
public:
    explicit RowsView(const Schedule& schedule) : m_schedule(schedule) {}
    // The field's bytes; empty where the list has no such field.
    const QByteArray& field(ListNo list, int row, Field f) const;

private:
    const Schedule& m_schedule;
};

// OPTION/min as text -> minutes of advance: not a number gives 10, more than 30 gives 10,
// a negative number stays as it is.
int advanceFrom(const QByteArray& minText);

// The moment rows are compared with: the clock moved on by the advance.
struct CheckTime {
    bool pm = false;   // the half-of-day marker "PM" (else "AM")
    int hour = 0;      // 0..11 (12 o'clock is 0)
    int minute = 0;    // 0..59 for an advance of 0..30; a negative advance may leave it below 0
    int second = 0;    // the clock's, never moved
    int weekday = 1;   // 1 Sunday .. 7 Saturday
    int day = 1;       // 1..31
    int utcOffset = 0; // the offset from UTC in seconds of the moment compared with (checkTimeAt() only)
};
CheckTime checkTimeFor(const QDateTime& clock, int advance);
CheckTime checkTimeFor(QDate date, QTime time, int advance);
// The same at one clock reading, with the advance counted in elapsed time where the local time
// changes its offset within it (summer time begins or ends): at 01:55 on the night the clocks
// go from 02:00 to 03:00, ten minutes on is 03:05, not 02:05. Elsewhere checkTimeFor().
CheckTime checkTimeAt(const Clock::Reading& clock, int advance);

struct DueRow {
    ListNo list;
    int row;            // 1..10
    QByteArray title;   // ti
    QByteArray channel; // ch, may be empty
    bool operator==(const DueRow&) const = default;
};

// The three passes (Everyday, the check weekday's list, Special), each in row order.
// An Everyday row whose fr is not 日/月 or whose en is not 金/土 has no range and never fires.
std::vector<DueRow> dueRows(const RowsView& rows, const CheckTime& at);

// The late reminder's rule, the same for every check that comes late: the first check of a run
// (the program was not running, the computer was off), a check after a stall or a suspend, and
// one after the clock was set forward. Such a check also looks at the clock seconds it did not
// see, but only at seconds 0 and 1 of minutes that began less than the advance ago (at least one
// minute): a programme announced from one of them starts later than now (with an advance of 0,
// it started less than a minute ago). The first check of a run sees none of the last advance's
// seconds; a later one sees none after the previous check. A punctual check (one clock second
// after the previous) and one after the clock was set back look at their own second only.
// Gives the epoch seconds to look at, oldest first.
std::vector<qint64> lateSeconds(std::optional<qint64> previousCheck, const Clock::Reading& now, int advance);

} // namespace Reminder

// The check with one addition: a tick that comes late (the first of a run included) also covers
// the clock seconds it did not see, by the rule of lateSeconds(), so a programme whose reminder
// fell while the program was not running, the event loop stalled or the machine slept is
// announced at once if it has not started yet; a row is announced once per minute by this
// catch-up. A punctual run (one tick per clock second) behaves as a stateless check, and so does
// a clock that has moved backwards.
class ReminderCheck {
public:
    // The rows due at `now`, in the order they are to be shown: rows found for skipped
    // seconds first (oldest first), then those of `now` itself. The last one's texts win.
    std::vector<Reminder::DueRow> tick(const Schedule& schedule, const SettingsFile& settings,
                                       const QDateTime& now);
    // Same, with the local time and the epoch seconds of one clock reading.
    std::vector<Reminder::DueRow> tick(const Schedule& schedule, const SettingsFile& settings,
                                       const Clock::Reading& now);

    // Same, with the advance already read.
    std::vector<Reminder::DueRow> tick(const Schedule& schedule, int advance, const Clock::Reading& now);

private:
    std::vector<Reminder::DueRow> run(const Reminder::RowsView& rows, int advance, const Clock::Reading& now);

    // The local minute a row was announced for (day, half of the day, hour, minute) and the
    // offset from UTC of that moment.
    using Target = std::tuple<int, bool, int, int, int>;
    // clock minute since the epoch, list, row, and what it was announced for
    using Announced = std::tuple<qint64, ListNo, int, Target>;

    static Target targetOf(const Reminder::CheckTime& at);
    void remember(qint64 minute, const Reminder::DueRow& row, const Reminder::CheckTime& at);
    // Announced in this clock minute.
    bool announced(qint64 minute, const Reminder::DueRow& row) const;
    // Announced for the same local minute in an earlier clock minute under another offset from
    // UTC: the hour that comes twice when summer time ends announces its programmes once. (A
    // changed advance that finds the same row again announces it again.)
    bool announcedBefore(qint64 minute, const Reminder::DueRow& row, const Reminder::CheckTime& at) const;

    std::optional<qint64> m_lastSecond; // the previous tick's clock second since the epoch
    std::set<Announced> m_announced;
};
