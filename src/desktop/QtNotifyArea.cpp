// The notification area on a Linux desktop: one QSystemTrayIcon per icon identifier.
#include "desktop/QtNotifyArea.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QPixmap>

namespace {
// QSystemTrayIcon shows nothing without a picture; an icon added without one still takes
// its place in the area, as an empty square.
QIcon pictureOrBlank(const QIcon& icon) {
    if (!icon.isNull())
        return icon;
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}
} // namespace

namespace {
const QString Watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
// Only a session that names its bus is asked: the bus library would otherwise start one.
bool sessionHasABus() {
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}
} // namespace

QtNotifyArea::QtNotifyArea(QObject* parent) : NotifyArea(parent) {
    waitForAWatcher();
    m_available = isAvailable();
    connect(&m_watch, &TrayHostWatch::changed, this, &QtNotifyArea::checkAvailability);
}

QtNotifyArea::~QtNotifyArea() = default;

// Qt chooses between a StatusNotifierItem and the legacy XEmbed tray at its first look, for the
// life of the process, and at login the panel's watcher may come a moment after the program:
// on a desktop session with a bus but no watcher yet, the first look waits for one a few
// seconds. The icon meanwhile is added as for a late panel, once the area is there.
void QtNotifyArea::waitForAWatcher() {
    if (qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP") || !sessionHasABus())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || bus.interface()->isServiceRegistered(Watcher))
        return;
    m_waitingForWatcher = true;
    auto stop = [this] {
        if (!m_waitingForWatcher)
            return;
        m_waitingForWatcher = false;
        checkAvailability();
    };
    // The watch that tells of areas coming and going tells of the watcher too.
    connect(&m_watch, &TrayHostWatch::watcherCame, this, stop);
    QTimer::singleShot(WatcherWaitMs, this, stop);
}

// Called when a StatusNotifierHost registers with the watcher (a panel, or GNOME's extension,
// that reads the icon as it comes): the icon is sent again, as a host that read it before it
// was ready shows a placeholder.
void QtNotifyArea::resendIcons() {
    for (auto& [id, icon] : m_icons)
        icon->setIcon(icon->icon());
}

// Called when the watcher announces an item. GNOME's extension announces one once it has put
// it in the panel, which at login waits for the shell's start-up: a NewIcon sent before then
// never reaches the panel's icon, which stays a placeholder. An item is named by its bus name
// ("<name>", "<name>/<path>", "<name>@<path>"); Qt's tray icons have connections of their own,
// so ours are told by the process that owns the name.
void QtNotifyArea::itemRegistered(const QString& item) {
    const QString name = item.section(u'@', 0, 0).section(u'/', 0, 0);
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (name.isEmpty() || !bus)
        return;
    const QDBusReply<uint> pid = bus->servicePid(name);
    if (pid.isValid() && static_cast<qint64>(pid.value()) == QCoreApplication::applicationPid())
        resendIcons();
}

bool QtNotifyArea::isAvailable() const {
    return !m_waitingForWatcher && QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtNotifyArea::add(int id, const QIcon& icon, const QString& tip) {
    if (m_icons.count(id) != 0 || !isAvailable())
        return false;
    auto trayIcon = std::make_unique<QSystemTrayIcon>(pictureOrBlank(icon));
    trayIcon->setToolTip(tip);
    connect(trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this, id, icon = trayIcon.get()](QSystemTrayIcon::ActivationReason reason) {
                // Only an XEmbed tray gives the icon a place on the screen of its own: a
                // StatusNotifierItem host draws it where the program cannot see.
                activate(id, reason, icon->geometry().isEmpty() ? Host::OwnGesture : Host::PassesClicks);
            });
    trayIcon->show();
    m_icons[id] = std::move(trayIcon);
    if (!m_hostWatch && sessionHasABus()) {
        m_hostWatch = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.connect(Watcher, WatcherPath, Watcher, QStringLiteral("StatusNotifierHostRegistered"), this,
                    SLOT(resendIcons()));
        bus.connect(Watcher, WatcherPath, Watcher, QStringLiteral("StatusNotifierItemRegistered"), this,
                    SLOT(itemRegistered(QString)));
    }
    return true;
}

bool QtNotifyArea::modify(int id, const QIcon* icon, const QString& tip) {
    const auto it = m_icons.find(id);
    if (it == m_icons.end())
        return false;
    if (icon)
        it->second->setIcon(pictureOrBlank(*icon));
    it->second->setToolTip(tip);
    return true;
}

bool QtNotifyArea::remove(int id) {
    const auto it = m_icons.find(id);
    if (it == m_icons.end())
        return false;
    // Later, since a handler of the icon's own activation may be the one removing it.
    QSystemTrayIcon* icon = it->second.release();
    m_icons.erase(it);
    m_lastTrigger.erase(id);
    icon->hide();
    icon->deleteLater();
    return true;
}

void QtNotifyArea::activate(int id, QSystemTrayIcon::ActivationReason reason, Host host) {
    QElapsedTimer& lastTrigger = m_lastTrigger[id];
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        Q_EMIT mouseMessage(id, LButtonDown);
        Q_EMIT mouseMessage(id, LButtonUp);
        if (host == Host::OwnGesture) {
            // The host's activation is all a user of that panel can do to open the program.
            Q_EMIT mouseMessage(id, LButtonDblClk);
            break;
        }
        lastTrigger.start();
        break;
    case QSystemTrayIcon::DoubleClick: {
        // The first click of the pair already came as a Trigger with its down and up.
        const bool afterTrigger =
            lastTrigger.isValid() && lastTrigger.elapsed() <= 2 * QApplication::doubleClickInterval();
        lastTrigger.invalidate();
        if (!afterTrigger) {
            Q_EMIT mouseMessage(id, LButtonDown);
            Q_EMIT mouseMessage(id, LButtonUp);
        }
        Q_EMIT mouseMessage(id, LButtonDblClk);
        break;
    }
    case QSystemTrayIcon::Context:
        Q_EMIT mouseMessage(id, RButtonDown);
        Q_EMIT mouseMessage(id, RButtonUp);
        break;
    case QSystemTrayIcon::MiddleClick:
        Q_EMIT mouseMessage(id, MButtonDown);
        Q_EMIT mouseMessage(id, MButtonUp);
        break;
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void QtNotifyArea::checkAvailability() {
    const bool now = isAvailable();
    if (now == m_available)
        return;
    m_available = now;
    Q_EMIT availabilityChanged(now);
}
