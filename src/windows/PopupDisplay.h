// The reminder popup as one of the engine's displays: made when first needed (a minute ahead of
// its first reminder, when the engine says a row is due at the next wake-up), told each
// announcement, and telling the engine its answers and its re-alert after a snooze. A popup that
// cannot be made leaves the other displays as they are: the notice still goes out, and its
// "見る" still offers the chooser.
#pragma once

#include "reminder/ReminderEngine.h"
#include "windows/Forms.h"

#include <QObject>

class PopupDisplay final : public QObject, public AnnouncementDisplay {
    Q_OBJECT
public:
    // Adds itself to the engine's displays.
    PopupDisplay(ReminderEngine& engine, Forms& forms);

    void show(const Reminder::Lines& lines, const Options::Values& options) override;
    void getReady() override;
    void choose(DesktopNotices::Action action) override;

private:
    // The popup, made now if it was not yet; nullptr when it cannot be made.
    TForm2* popup();

    ReminderEngine& m_engine;
    Forms& m_forms;
    TForm2* m_heard = nullptr; // the popup whose answers this display passes on
};
