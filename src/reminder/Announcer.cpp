// The announcer: the check at a clock reading, and the reminder's lines of what it found.
#include "reminder/Announcer.h"

#include "platform/Cp932.h"
#include "platform/WakeTimer.h"
#include "schedule/Options.h"
#include "schedule/ScheduleList.h"
#include "schedule/SettingsFile.h"

namespace Reminder {

Lines linesOf(const DueRow& row) {
    return {Cp932::decodeLossy(row.title) + QStringLiteral("の時間ですぅ！"),
            row.channel.isEmpty() ? QString()
                                  : Cp932::decodeLossy(row.channel) + QStringLiteral("チャンに急ぐですぅ！")};
}

} // namespace Reminder

Announcer::Announcer(const Schedule& schedule, const SettingsFile& settings, const Clock& clock,
                     WakeTimer& wake)
    : m_schedule(schedule), m_settings(settings), m_clock(clock), m_wake(wake) {}

void Announcer::start() {
    // The first check at once: a reminder that fell before the program ran is due now.
    const Clock::Reading now = m_clock.read();
    m_wake.wakeAt(now.secsSinceEpoch * 1000 + now.time.msec());
    lookAhead(Reminder::advanceFrom(Options::read(m_settings, &Options::Values::min)), now);
}

void Announcer::lookAhead(int advance, const Clock::Reading& now) {
    if (now.time.second() == 0) {
        m_dueAtNextWake = false; // the next wake-up is second 1 of this minute, whose rows are found
        return;
    }
    // Second 0 of the next minute, in local time (after 01:59 on the night summer time
    // begins, that is 03:00).
    const qint64 next = now.secsSinceEpoch - now.time.second() + 60;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(next, Qt::LocalTime);
    m_dueAtNextWake = !Reminder::dueRows(Reminder::RowsView(m_schedule),
                                         Reminder::checkTimeAt({local.date(), local.time(), next}, advance))
                           .empty();
}

qint64 Announcer::nextCheckAfter(const Clock::Reading& now) {
    const int second = now.time.second();
    const qint64 thisSecond = now.secsSinceEpoch;
    return (second == 0 ? thisSecond + 1 : thisSecond - second + 60) * 1000;
}

std::optional<Announcement> Announcer::check() {
    return check(m_clock.read());
}

std::optional<Announcement> Announcer::check(const Clock::Reading& now) {
    // Armed from the reading the check is made at, before the popup is shown: the next moment
    // stays where it is however long showing it takes.
    m_wake.wakeAt(nextCheckAfter(now));
    // The minutes alone for the check and the look ahead; every option, once, only for what a
    // reminder does.
    const int minutes = Reminder::advanceFrom(Options::read(m_settings, &Options::Values::min));
    std::vector<Reminder::DueRow> due = m_check.tick(m_schedule, minutes, now);
    lookAhead(minutes, now);
    if (due.empty())
        return std::nullopt;
    Reminder::Lines lines = Reminder::linesOf(due.back());
    return Announcement{std::move(due), std::move(lines), Options::read(m_settings)};
}
