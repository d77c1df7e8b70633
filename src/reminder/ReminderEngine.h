// The reminder engine's host: the wake-ups, the announcer, and the displays that show what it
// announces. It lives from the start to the end of the program, whether a window was ever shown
// or not, and has no widget: the popup and the desktop's notice are two displays of the same
// announcement, side by side, and neither needs the other to be there.
//
//     ReminderEngine engine(schedule, settings, clock, wake);
//     engine.addDisplay(popup);   // each display is told of every announcement
//     engine.addDisplay(notice);
//     engine.start();             // the first check at once, then at seconds 0 and 1
//
// An answer on any display (the popup's buttons, a choice on the notice) is told to the engine,
// which tells every display: the notice goes when the popup is answered, and a choice on the
// notice is carried out by the display that offers it.
#pragma once

#include "platform/DesktopNotices.h"
#include "reminder/Announcer.h"

#include <QObject>
#include <memory>
#include <vector>

class Clock;
class Schedule;
class SettingsFile;
class TickTimes;
class WakeTimer;

// One way of showing an announcement.
class AnnouncementDisplay {
public:
    virtual ~AnnouncementDisplay() = default;
    // Says these lines: a due row's, or the same lines again when a snooze runs out; the sound
    // and the notice follow that reading of the options.
    virtual void show(const Reminder::Lines& lines, const Options::Values& options) = 0;
    // A row is due at the next wake-up: what takes time to make may be made now.
    virtual void getReady() {}
    // The user answered the announcement (watch, skip, a confirmed snooze), on any display.
    virtual void answered() {}
    // The user chose on another display what this one carries out (watch, snooze, show).
    virtual void choose(DesktopNotices::Action) {}
};

class ReminderEngine : public QObject {
    Q_OBJECT
public:
    // The schedule, the settings file and the clock are read afresh at every check.
    ReminderEngine(const Schedule& schedule, const SettingsFile& settings, const Clock& clock,
                   WakeTimer& wake, QObject* parent = nullptr);
    ~ReminderEngine() override;

    // Told of every announcement from now on, in the order they were added.
    void addDisplay(AnnouncementDisplay& display);

    // Arms the wake-up for the first check, at once (a reminder that fell before the start is
    // due then); the displays get ready from the loop when a row is due at that check's minute.
    void start();
    // No more checks: the program ends.
    void stop();

    // Has every display say these lines; `shownOn` (a display that has shown them already, as
    // the popup does when its snooze runs out) is left out.
    void announce(const Reminder::Lines& lines, const Options::Values& options,
                  const AnnouncementDisplay* shownOn = nullptr);
    // The user answered the announcement on `on`; every other display is told.
    void answer(const AnnouncementDisplay* on);
    // The user chose on `on` what another display carries out.
    void choose(DesktopNotices::Action action, const AnnouncementDisplay* on);

    // The wake timer service: seconds 0 and 1 of each minute of the wall clock, and at once
    // when the clock is set.
    WakeTimer* const Timer1;

public Q_SLOTS:
    // The reminder check, at each wake-up: what it finds is announced on every display.
    void Timer1Timer();

Q_SIGNALS:
    // A check has been made (the first one lets the messages of the start come).
    void checked();

private:
    void check();
    void getReadyFromTheLoop();

    Announcer m_announcer; // remembers the last check, for checks that come late
    std::vector<AnnouncementDisplay*> m_displays;
    std::shared_ptr<TickTimes> m_tickTimes; // only when the handlers' run times are asked for
};
