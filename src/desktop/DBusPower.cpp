// The shutdown request over D-Bus: the desktop session manager if one runs, else logind.
#include "desktop/DBusPower.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariant>

#include <utility>
#include <vector>

namespace {

struct Request {
    bool systemBus;
    QDBusMessage message;
};

QDBusConnection busOf(const Request& r) {
    return r.systemBus ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
}

// Asking the bus daemon is local and quick; a bus that does not answer at once is not used.
bool nameHasOwner(const QDBusConnection& bus, const QString& name) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << name;
    const QDBusMessage reply = bus.call(ask, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

std::vector<Request> sessionManagerRequests() {
    std::vector<Request> requests;
    const QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return requests;
    const auto call = [](const char* service, const char* path, const char* interface, const char* method) {
        return QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                              QLatin1String(interface), QLatin1String(method));
    };
    // GNOME: its end-session dialog, after which every program is asked to save.
    if (nameHasOwner(session, QStringLiteral("org.gnome.SessionManager")))
        requests.push_back({false, call("org.gnome.SessionManager", "/org/gnome/SessionManager",
                                        "org.gnome.SessionManager", "Shutdown")});
    if (nameHasOwner(session, QStringLiteral("org.kde.ksmserver"))) {
        // Plasma 6 (and late Plasma 5): the shutdown service, which logs out (asking every
        // program to save, without a prompt of its own) and then powers off.
        requests.push_back(
            {false, call("org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", "logoutAndShutdown")});
        // Plasma 6 with the service not there: the desktop's own shutdown prompt.
        requests.push_back(
            {false, call("org.kde.LogoutPrompt", "/LogoutPrompt", "org.kde.LogoutPrompt", "promptShutDown")});
        // Older Plasma 5: the session server's own logout, gone from Plasma 6. Confirm: none,
        // type: halt, mode: schedule (other users' sessions are not killed).
        QDBusMessage m = call("org.kde.ksmserver", "/KSMServer", "org.kde.KSMServerInterface", "logout");
        m << 0 << 2 << 0;
        requests.push_back({false, m});
    }
    if (nameHasOwner(session, QStringLiteral("org.xfce.SessionManager"))) {
        QDBusMessage m = call("org.xfce.SessionManager", "/org/xfce/SessionManager",
                              "org.xfce.Session.Manager", "Shutdown");
        m << true; // allow the session to save
        requests.push_back({false, m});
    }
    return requests;
}

Request logindRequest() {
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    m << true; // interactive: the system may ask for authorisation
    return {true, m};
}

// Sends the first request without waiting; only a refusal (an error reply) moves on to the
// next. A session manager that takes long to answer is showing its own dialog: no reply in
// time is not a refusal, so logind is never asked behind its back.
void sendFrom(std::vector<Request> requests, std::size_t index) {
    if (index >= requests.size())
        return;
    const Request& r = requests[index];
    QDBusConnection bus = busOf(r);
    if (!bus.isConnected()) {
        sendFrom(std::move(requests), index + 1);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(r.message, 30000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [requests = std::move(requests), index](QDBusPendingCallWatcher* w) mutable {
                         const QDBusError error = w->error();
                         w->deleteLater();
                         if (error.isValid() && error.type() != QDBusError::NoReply &&
                             error.type() != QDBusError::Timeout)
                             sendFrom(std::move(requests), index + 1);
                     });
}

} // namespace

void DBusPower::requestShutdown() {
    std::vector<Request> requests = sessionManagerRequests();
    requests.push_back(logindRequest());
    sendFrom(std::move(requests), 0);
}
