// Desktop notifications: the reminder also as a notice of the desktop, where it keeps one.
#pragma once

#include <QObject>
#include <QString>

class DesktopNotices : public QObject {
    Q_OBJECT
public:
    // What the user can choose on a notice, where the desktop offers choices; Show is a click
    // on the notice itself.
    enum class Action { Watch, Snooze, Show };
    Q_ENUM(Action)

    using QObject::QObject;
    ~DesktopNotices() override = default;

    // Puts up the program's notice, in place of the one put up before while that one is still
    // there. Returns at once; where no notification server runs, nothing happens.
    virtual void post(const QString& summary, const QString& body) = 0;
    // Takes the notice put up last off the desktop, out of its history as well where the
    // desktop keeps one; nothing when the user closed it or nothing was put up.
    virtual void withdraw() = 0;

Q_SIGNALS:
    // The user chose an action on the notice put up last.
    void actionInvoked(DesktopNotices::Action action);
};
