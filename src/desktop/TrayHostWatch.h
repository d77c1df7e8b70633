// Tells when a notification area may have come or gone, from events alone: on X the owner of
// the tray selection (_NET_SYSTEM_TRAY_S<screen>), on the session bus the owner of the
// StatusNotifierWatcher's name. At rest it costs no wakeup and no bus traffic.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <xcb/xcb.h>

class QDBusServiceWatcher;

class TrayHostWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayHostWatch(QObject* parent = nullptr);
    ~TrayHostWatch() override;
    TrayHostWatch(const TrayHostWatch&) = delete;
    TrayHostWatch& operator=(const TrayHostWatch&) = delete;

    // Qt's X events, seen before Qt handles them; never taken away from it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    // Something about the notification areas changed. Sent from the event loop once the
    // events that told it have been handled, by Qt's own tray code too, so that a look at the
    // area then sees the change; several events in a row make one signal.
    void changed();
    // A StatusNotifierWatcher has taken its name on the session bus (sent at once).
    void watcherCame();

private:
    void startX();
    // Follows the current owner of the selection, which says when it goes by its window's end.
    void followOwner();
    void report();

    xcb_connection_t* m_x = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer m_report;
};
