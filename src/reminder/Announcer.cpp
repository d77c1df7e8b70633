// The announcer: the check at a clock reading, and the reminder's lines of what it found.
#include "reminder/Announcer.h"

#include "platform/Cp932.h"
#include "platform/WakeTimer.h"

namespace Reminder {

Lines linesOf(const DueRow& row) {
    return {Cp932::decodeLossy(row.title) + QStringLiteral("の時間ですぅ！"),
            row.channel.isEmpty() ? QString()
                                  : Cp932::decodeLossy(row.channel) + QStringLiteral("チャンに急ぐですぅ！")};
}

} // namespace Reminder

Announcer::Announcer(const Schedule& schedule, const SettingsFile& settings, const Clock& clock, WakeTimer& wake)
    : m_schedule(schedule), m_settings(settings), m_clock(clock), m_wake(wake) {}

void Announcer::start() {
    m_wake.wakeAt(nextCheckAfter(m_clock.read()));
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
    std::vector<Reminder::DueRow> due = m_check.tick(m_schedule, m_settings, now);
    if (due.empty())
        return std::nullopt;
    Reminder::Lines lines = Reminder::linesOf(due.back());
    return Announcement{std::move(due), std::move(lines)};
}
