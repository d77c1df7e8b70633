// Desktop notifications over org.freedesktop.Notifications on the session bus.
#pragma once

#include "platform/DesktopNotices.h"

#include <QByteArray>
#include <QDBusPendingCall>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <optional>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// Every call is asynchronous: a missing or slow server never holds up the program. One call is
// in flight at a time, so a replacement or a withdrawal always knows the id of the notice it
// is about.
class DBusNotices final : public DesktopNotices {
    Q_OBJECT
public:
    // appName and appId (the desktop entry's name, which is also its icon's) go with every
    // notice, and the icon's pixels too, for a desktop where the program is not installed.
    DBusNotices(QString appName, QString appId, QIcon icon, QObject* parent = nullptr);
    // Takes down a notice withdrawn while its Notify was still unanswered, waiting for that
    // call at most until its time-out.
    ~DBusNotices() override;

    void post(const QString& summary, const QString& body) override;
    void withdraw() override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& key);
    void onNotificationClosed(uint id, uint reason);
    void onServerChanged();

private:
    struct Step {
        bool withdraw = false;
        QString summary, body;
    };

    bool connectBus();
    void pump();
    void askCapabilities();
    void sendNotify(const Step& step);
    void finished(QDBusPendingCallWatcher* call);

    QString m_appName;
    QString m_appId;
    QIcon m_icon;
    std::optional<QVariant> m_picture; // the icon as the notices' "image-data", made once
    bool m_connected = false;
    QDBusServiceWatcher* m_server = nullptr;
    std::optional<QStringList> m_capabilities;   // asked once per server
    uint m_id = 0;                               // the notice up, 0 for none
    bool m_busy = false;                         // a call is in flight
    std::optional<QDBusPendingCall> m_notifying; // the Notify in flight, if that is the call
    std::deque<Step> m_steps;
};
