// The reminder engine's host: the check at each wake-up, its find told to every display.
#include "reminder/ReminderEngine.h"

#include "platform/TickTimes.h"
#include "platform/WakeTimer.h"

#include <QTimer>

ReminderEngine::ReminderEngine(const Schedule& schedule, const SettingsFile& settings, const Clock& clock,
                               WakeTimer& wake, QObject* parent)
    : QObject(parent), Timer1(&wake), m_announcer(schedule, settings, clock, wake),
      m_tickTimes(TickTimes::fromEnvironment()) {
    if (m_tickTimes)
        connect(Timer1, &WakeTimer::woke, this,
                [this] { m_tickTimes->measure("Timer1Timer", [this] { Timer1Timer(); }); });
    else
        connect(Timer1, &WakeTimer::woke, this, &ReminderEngine::Timer1Timer);
}

ReminderEngine::~ReminderEngine() = default;

void ReminderEngine::addDisplay(AnnouncementDisplay& display) {
    m_displays.push_back(&display);
}

void ReminderEngine::start() {
    m_announcer.start();
    // A reminder due in the first minute: its displays get ready once the loop runs (windows
    // can be made by then), ahead of its second.
    if (m_announcer.dueAtNextWake())
        getReadyFromTheLoop();
}

void ReminderEngine::stop() {
    Timer1->stop();
}

// Called at seconds 0 and 1 of each minute, and when the clock was set: the reminder check,
// which the announcer makes (it also asks for the next wake-up).
void ReminderEngine::Timer1Timer() {
    check();
    Q_EMIT checked();
}

void ReminderEngine::check() {
    std::optional<Announcement> due;
    if (m_tickTimes) // the check alone, apart from showing what it found
        m_tickTimes->measure("check", [&] { due = m_announcer.check(); });
    else
        due = m_announcer.check();
    if (due)
        announce(due->lines, due->options);
    else if (m_announcer.dueAtNextWake())
        getReadyFromTheLoop();
}

// From the loop right after the check, which stays the check alone.
void ReminderEngine::getReadyFromTheLoop() {
    QTimer::singleShot(0, this, [this] {
        for (AnnouncementDisplay* display : m_displays)
            display->getReady();
    });
}

void ReminderEngine::announce(const Reminder::Lines& lines, const Options::Values& options,
                              const AnnouncementDisplay* shownOn) {
    for (AnnouncementDisplay* display : m_displays) {
        if (display != shownOn)
            display->show(lines, options);
    }
}

void ReminderEngine::answer(const AnnouncementDisplay* on) {
    for (AnnouncementDisplay* display : m_displays) {
        if (display != on)
            display->answered();
    }
}

void ReminderEngine::choose(DesktopNotices::Action action, const AnnouncementDisplay* on) {
    for (AnnouncementDisplay* display : m_displays) {
        if (display != on)
            display->choose(action);
    }
}
