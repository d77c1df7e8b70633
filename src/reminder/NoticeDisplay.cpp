// The reminder as a notice of the desktop.
#include "reminder/NoticeDisplay.h"

NoticeDisplay::NoticeDisplay(ReminderEngine& engine, DesktopNotices& notices)
    : m_engine(engine), m_notices(notices) {
    // Queued: the answer may open a modal dialog, which must not run inside the bus's delivery.
    connect(&m_notices, &DesktopNotices::actionInvoked, this, &NoticeDisplay::chosen, Qt::QueuedConnection);
    m_engine.addDisplay(*this);
}

void NoticeDisplay::show(const Reminder::Lines& announced, const Options::Values& options) {
    const QStringList lines{announced.title, announced.channel};
    // The second due tick of a minute says the same again: the notice up stays as it is.
    if (m_up && lines == m_lines)
        return;
    if (!options.notify)
        return;
    m_notices.post(lines[0], lines[1]);
    m_up = true;
    m_lines = lines;
}

void NoticeDisplay::answered() {
    if (!m_up)
        return;
    m_notices.withdraw();
    m_up = false;
}

void NoticeDisplay::chosen(DesktopNotices::Action action) {
    // A notice answered after the announcement was: nothing left to do.
    if (!m_up)
        return;
    m_engine.choose(action, this);
}
