// The events that tell of a notification area coming or going, on X and on the session bus.
#include "desktop/TrayHostWatch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>

namespace {

// The name a StatusNotifierItem panel's watcher takes on the session bus.
const QString WatcherName = QStringLiteral("org.kde.StatusNotifierWatcher");

template <typename Reply> using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* x, const QByteArray& name) {
    XReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(name.size()), name.constData()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Adds StructureNotify to what this connection hears of `window`, keeping what Qt asked for.
// False when the window is gone.
bool hearStructureOf(xcb_connection_t* x, xcb_window_t window) {
    XReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr), &std::free);
    if (!attributes)
        return false;
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Checked, so a window that went in between is an answer here, not an error in Qt's log.
    if (xcb_generic_error_t* error =
            xcb_request_check(x, xcb_change_window_attributes_checked(x, window, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        return false;
    }
    return true;
}

} // namespace

TrayHostWatch::TrayHostWatch(QObject* parent) : QObject(parent) {
    m_report.setSingleShot(true);
    m_report.setInterval(0);
    connect(&m_report, &QTimer::timeout, this, &TrayHostWatch::changed);

    startX();
    // Qt's tray code already holds this connection (it looked for a watcher on it); the match
    // rule is the only request, and the bus says nothing more until the name changes hands.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_watcher = new QDBusServiceWatcher(WatcherName, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& newOwner) {
                    if (!newOwner.isEmpty())
                        Q_EMIT watcherCame();
                    report();
                });
    }
}

TrayHostWatch::~TrayHostWatch() {
    if (m_x && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TrayHostWatch::startX() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!app || !app->connection())
        return; // Wayland, or no screen at all: no XEmbed tray to watch
    xcb_connection_t* x = app->connection();
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screen && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem <= 0)
        return;
    m_x = x;
    m_root = it.data->root;
    m_selection = atom(x, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen));
    m_manager = atom(x, "MANAGER");
    // A new tray announces itself to the root window (MANAGER), heard with StructureNotify.
    hearStructureOf(x, m_root);
    QCoreApplication::instance()->installNativeEventFilter(this);
    followOwner();
}

void TrayHostWatch::followOwner() {
    // A tray that goes while it is being followed is seen by the second look.
    for (;;) {
        XReply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(m_x, xcb_get_selection_owner(m_x, m_selection), nullptr),
            &std::free);
        m_owner = reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
        if (m_owner == XCB_WINDOW_NONE || hearStructureOf(m_x, m_owner))
            return;
    }
}

bool TrayHostWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_x || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (m->type == m_manager && m->format == 32 && m->data.data32[1] == m_selection) {
            followOwner();
            report();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (m_owner != XCB_WINDOW_NONE && d->window == m_owner) {
            followOwner();
            report();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void TrayHostWatch::report() {
    m_report.start();
}
