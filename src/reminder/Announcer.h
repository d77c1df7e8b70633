// The announcer: the road from "these rows are due" to what the reminder says, without a
// widget. It runs the check at a clock reading (the seconds-0-and-1 rule, the late reminder
// after a stall, a suspend or a clock step) and hands back the popup's two lines as data, so
// whoever shows them (the popup, its re-alert after a snooze) shows the same texts. It wakes
// the program only when a check can find something: at seconds 0 and 1 of each minute of the
// wall clock, and at once when the clock is set.
//
//     Announcer announcer(schedule, settings, clock, wake);  // lives as long as the program runs
//     announcer.start();                                   // the first check, at once
//     // on each wake.woke():
//     if (const auto a = announcer.check())                // reads the clock, the options and the rows
//         popup.Announce(a->lines, a->options);            // shows it, saying the last row's lines
#pragma once

#include "platform/Clock.h"
#include "reminder/ReminderCheck.h"
#include "schedule/Options.h"

#include <QString>
#include <optional>
#include <vector>

class Schedule;
class SettingsFile;
class WakeTimer;

namespace Reminder {

// The reminder's two lines, as its labels show them.
struct Lines {
    QString title;   // the row's title followed by "の時間ですぅ！"
    QString channel; // the row's channel followed by "チャンに急ぐですぅ！"; empty without a channel
    bool operator==(const Lines&) const = default;
};

Lines linesOf(const DueRow& row);

} // namespace Reminder

// What one check found.
struct Announcement {
    // Every due row, in the order they are announced: rows of seconds a late check covered
    // first (oldest first), then those of the check's own second. Never empty.
    std::vector<Reminder::DueRow> rows;
    // What the popup says: each due row writes both lines, so the last row's lines stand.
    Reminder::Lines lines;
    // The options as the check read them: the sound and the desktop notice follow this reading.
    Options::Values options;
};

class Announcer {
public:
    // The schedule, the settings file and the clock are read afresh at every check; the wake
    // timer is armed for the next check after each one.
    Announcer(const Schedule& schedule, const SettingsFile& settings, const Clock& clock, WakeTimer& wake);

    // Arms the wake timer for the first check, at once: it announces a programme whose reminder
    // fell within the last advance before the start and that has not started yet.
    void start();

    // One check at the clock's present reading, then the wake timer armed for the next check
    // that can find a row. Nothing when no row is due.
    std::optional<Announcement> check();
    // Same, at a reading already taken.
    std::optional<Announcement> check(const Clock::Reading& now);

    // Whether a row is due at the next wake-up when that begins a minute (as the last check or
    // start() found it): whoever shows the reminder may get ready for it meanwhile.
    bool dueAtNextWake() const { return m_dueAtNextWake; }

    // When to check next after a check at `now` (ms since the epoch): a row can be due only at
    // seconds 0 and 1 of a minute, so second 1 of this minute while in its second 0, else
    // second 0 of the next minute. The time is the local one: a zone whose offset is not whole
    // minutes would still be checked at its own seconds 0 and 1.
    static qint64 nextCheckAfter(const Clock::Reading& now);

private:
    const Schedule& m_schedule;
    const SettingsFile& m_settings;
    const Clock& m_clock;
    WakeTimer& m_wake;
    void lookAhead(int advance, const Clock::Reading& now);

    ReminderCheck m_check; // remembers the last check, for checks that come late
    bool m_dueAtNextWake = false;
};
