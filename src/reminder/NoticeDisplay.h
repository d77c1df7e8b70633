// The reminder as a notice of the desktop, one of the engine's displays beside the popup: each
// announcement puts its two lines up (unless the option Notify is 0), new lines replace the
// notice still up, the same lines again (the second due second of a minute) post nothing, and
// an answer on any display takes it back. The notice's choices ("見る", "時間延長", a click on
// the notice itself) go to the engine, which has the display that offers them carry them out.
// A notice the user never answers is left to the desktop, which keeps it in its history.
#pragma once

#include "platform/DesktopNotices.h"
#include "reminder/ReminderEngine.h"

#include <QObject>
#include <QStringList>

class NoticeDisplay final : public QObject, public AnnouncementDisplay {
    Q_OBJECT
public:
    // Adds itself to the engine's displays.
    NoticeDisplay(ReminderEngine& engine, DesktopNotices& notices);

    void show(const Reminder::Lines& lines, const Options::Values& options) override;
    void answered() override;

private:
    // Called when the user chooses on the notice.
    void chosen(DesktopNotices::Action action);

    ReminderEngine& m_engine;
    DesktopNotices& m_notices;
    bool m_up = false;   // a notice is up and not taken back
    QStringList m_lines; // what it says
};
