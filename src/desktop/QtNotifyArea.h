// The notification area on a Linux desktop: one QSystemTrayIcon per icon identifier.
//
// app/ creates one for the whole program, before the windows, and keeps it alive until
// the windows are gone:
//
//     QtNotifyArea notify;          // starts watching for a notification area (TrayHostWatch)
//     Services services{..., notify, ...};
#pragma once

#include "desktop/TrayHostWatch.h"
#include "widgets/NotifyArea.h"

#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <map>
#include <memory>

class QtNotifyArea final : public NotifyArea {
    Q_OBJECT
public:
    // How long a desktop session's program waits for a StatusNotifierWatcher before it takes
    // the legacy tray: as long as a panel started in the same second takes to bring one.
    static constexpr int WatcherWaitMs = 5000;

    explicit QtNotifyArea(QObject* parent = nullptr);
    ~QtNotifyArea() override;

    // Fails when there is no notification area or the identifier is already in use.
    bool add(int id, const QIcon& icon, const QString& tip) override;
    // Fails for an identifier that was never added.
    bool modify(int id, const QIcon* icon, const QString& tip) override;
    bool remove(int id) override;
    bool isAvailable() const override;

    // Who makes the clicks into activations. An XEmbed tray passes the program its clicks (a
    // double click comes as Trigger then DoubleClick); a StatusNotifierItem host keeps them
    // and reports its own activation gesture (one click, or a double click on some) as one
    // Trigger.
    enum class Host { PassesClicks, OwnGesture };

    // Turns an activation of icon `id` into the mouse messages the owner expects: the host's
    // own gesture is the double click that the owner answers. Called by each icon's
    // QSystemTrayIcon::activated; public so the mapping can be driven without a host.
    void activate(int id, QSystemTrayIcon::ActivationReason reason, Host host);

    // Called when the watch saw a notification area come or go, and when the wait for a
    // watcher ends: emits availabilityChanged when that changed whether there is one.
    void checkAvailability();

private Q_SLOTS:
    void resendIcons();
    void itemRegistered(const QString& item);

private:
    void waitForAWatcher();

    std::map<int, std::unique_ptr<QSystemTrayIcon>> m_icons;
    // When each icon's last Trigger came: an XEmbed tray reports a double click as Trigger
    // then DoubleClick.
    std::map<int, QElapsedTimer> m_lastTrigger;
    bool m_available = false;
    bool m_waitingForWatcher = false;
    bool m_hostWatch = false;
    // Events, not a poll: a look at the area costs a bus connection on some desktops.
    TrayHostWatch m_watch;
};
