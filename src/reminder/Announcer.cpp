// The announcer: the check at a clock reading, and the reminder's lines of what it found.
#include "reminder/Announcer.h"

#include "platform/Cp932.h"

namespace Reminder {

Lines linesOf(const DueRow& row) {
    return {Cp932::decodeLossy(row.title) + QStringLiteral("の時間ですぅ！"),
            row.channel.isEmpty() ? QString()
                                  : Cp932::decodeLossy(row.channel) + QStringLiteral("チャンに急ぐですぅ！")};
}

} // namespace Reminder

Announcer::Announcer(const Schedule& schedule, const SettingsFile& settings, const Clock& clock)
    : m_schedule(schedule), m_settings(settings), m_clock(clock) {}

std::optional<Announcement> Announcer::check() {
    return check(m_clock.read());
}

std::optional<Announcement> Announcer::check(const Clock::Reading& now) {
    std::vector<Reminder::DueRow> due = m_check.tick(m_schedule, m_settings, now);
    if (due.empty())
        return std::nullopt;
    Reminder::Lines lines = Reminder::linesOf(due.back());
    return Announcement{std::move(due), std::move(lines)};
}
