// Desktop notifications over org.freedesktop.Notifications on the session bus.
#include "desktop/DBusNotices.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QPixmap>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// Longer than a slow server takes: a Notify that timed out may still have put its notice up,
// and then nothing knows its id to take it down.
constexpr int CallTimeoutMs = 15000;
constexpr int FlushTimeoutMs = 2000;
constexpr int PictureSize = 48;

// The "image-data" hint: raw RGBA rows, as org.freedesktop.Notifications takes them.
struct NoticePicture {
    // A width of 0 marks a picture without pixels, which sendNotify() leaves out of the hints.
    int width = 0;
    int height = 0;
    // Bytes from the start of one row to the next.
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

// The order and types are the wire format: three integers, a boolean, two integers and a byte
// array. The reading operator below must keep the same order.
QDBusArgument& operator<<(QDBusArgument& out, const NoticePicture& p) {
    out.beginStructure();
    out << p.width << p.height << p.rowStride << p.hasAlpha << p.bitsPerSample << p.channels << p.data;
    out.endStructure();
    return out;
}

// Needed although notices are only sent: registering the type with Qt D-Bus takes both operators.
const QDBusArgument& operator>>(const QDBusArgument& in, NoticePicture& p) {
    in.beginStructure();
    in >> p.width >> p.height >> p.rowStride >> p.hasAlpha >> p.bitsPerSample >> p.channels >> p.data;
    in.endStructure();
    return in;
}

} // namespace

// Lets a QVariant carry the picture among the hints. It specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(NoticePicture)

namespace {

NoticePicture pictureOf(const QImage& image) {
    NoticePicture p;
    if (image.isNull())
        return p;
    // This format fixes the bytes as red, green, blue, alpha in memory on any machine, matching
    // the 4 channels of 8 bits declared above.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    p.width = rgba.width();
    p.height = rgba.height();
    p.rowStride = static_cast<int>(rgba.bytesPerLine());
    // The constructor copies the pixels, which is needed because the image is gone when the
    // function returns. A picture 48 pixels wide has rows of 192 bytes.
    p.data = QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
    return p;
}

// Servers that take markup in the body would read a title's "<" or "&" as markup.
QString escapedMarkup(const QString& text) {
    // The text is built in one pass over the source, so the ampersand of an entity just written is
    // not escaped again.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

QDBusMessage call(const QString& method) {
    QDBusMessage m = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    return m;
}

} // namespace

DBusNotices::DBusNotices(QString appName, QString appId, QIcon icon, QObject* parent)
    : DesktopNotices(parent), m_appName(std::move(appName)), m_appId(std::move(appId)),
      m_icon(std::move(icon)) {}

// A notice that the user has answered does not outlive the program: a withdrawal still waiting
// for its notice's id waits for it here, at most until that Notify's own time-out.
DBusNotices::~DBusNotices() {
    if (std::none_of(m_steps.begin(), m_steps.end(), [](const Step& s) { return s.withdraw; }))
        return;
    if (m_notifying) {
        m_notifying->waitForFinished();
        const QDBusPendingReply<uint> reply(*m_notifying);
        m_id = reply.isError() ? 0 : reply.value();
    }
    if (m_id == 0)
        return;
    QDBusMessage close = call(QStringLiteral("CloseNotification"));
    close << m_id;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.send(close);
    // The bus daemon answers in order: once it has answered this, it has the close too.
    bus.call(QDBusMessage::createMethodCall(
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
             QDBus::Block, FlushTimeoutMs);
}

// A step leaves the queue just before it is sent, so the one replaced here cannot be in flight. A
// post behind a waiting withdrawal is added instead, and the order of the two is kept.
void DBusNotices::post(const QString& summary, const QString& body) {
    // A post not yet sent is overtaken by a newer one: only the last texts matter.
    if (!m_steps.empty() && !m_steps.back().withdraw)
        m_steps.back() = {false, summary, body};
    else
        m_steps.push_back({false, summary, body});
    pump();
}

void DBusNotices::withdraw() {
    // A post not sent yet never is: the reminder it was for has been answered.
    if (!m_steps.empty() && !m_steps.back().withdraw)
        m_steps.pop_back();
    if (!m_steps.empty() && m_steps.back().withdraw)
        return;
    m_steps.push_back({true, {}, {}});
    pump();
}

// The bus is first touched by the first notice, not at start-up.
bool DBusNotices::connectBus() {
    // Set only after everything below is done, so a bus that was not reachable is looked at again
    // with the next notice.
    if (m_connected)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Must come before the first Notify call, or the picture could not be written into the
    // message.
    qDBusRegisterMetaType<NoticePicture>();
    bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(uint, uint)));
    m_server = new QDBusServiceWatcher(Service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_server, &QDBusServiceWatcher::serviceOwnerChanged, this, &DBusNotices::onServerChanged);
    m_connected = true;
    return true;
}

// Works through the queue until a call is in flight or nothing is left. It runs after each new
// step and again from the reply handlers, which clear m_busy first; without that the queue would
// stand still.
void DBusNotices::pump() {
    while (!m_busy && !m_steps.empty()) {
        if (!connectBus()) {
            // Without a bus the steps are dropped, so old notices do not appear later.
            m_steps.clear();
            return;
        }
        // A copy, since pop_front() destroys the element before the step is used.
        const Step step = m_steps.front();
        if (step.withdraw) {
            m_steps.pop_front();
            // No notice is known to be up: none was shown, it closed by itself, or the server
            // changed.
            if (m_id == 0)
                continue;
            QDBusMessage m = call(QStringLiteral("CloseNotification"));
            m << m_id;
            // Forgotten at once, so the next post asks for a new notice and a late closing signal
            // for the old id is ignored. No reply is awaited here, so the loop goes on.
            m_id = 0;
            QDBusConnection::sessionBus().send(m);
            continue;
        }
        // The post stays in the queue during the question; the answer's pump() sends it, or a
        // newer post that has replaced it by then.
        if (!m_capabilities) {
            askCapabilities();
            return;
        }
        m_steps.pop_front();
        sendNotify(step);
    }
}

void DBusNotices::askCapabilities() {
    m_busy = true;
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call(QStringLiteral("GetCapabilities")), CallTimeoutMs),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_busy = false;
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            // No server (or none that answers): the notices waiting are dropped, not queued up.
            m_steps.clear();
            return;
        }
        m_capabilities = reply.value();
        pump();
    });
}

void DBusNotices::sendNotify(const Step& step) {
    const bool markup = m_capabilities->contains(QStringLiteral("body-markup"));
    QStringList actions;
    if (m_capabilities->contains(QStringLiteral("actions")))
        // "default" is a click on the notice itself (GNOME shows no button for it).
        actions = {QStringLiteral("default"), QStringLiteral("表示"),   QStringLiteral("watch"),
                   QStringLiteral("見る"),    QStringLiteral("snooze"), QStringLiteral("時間延長")};
    QVariantMap hints;
    hints.insert(QStringLiteral("suppress-sound"), true); // the popup plays the program's own sound
    hints.insert(QStringLiteral("desktop-entry"), m_appId);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    if (!m_picture) {
        const NoticePicture picture = pictureOf(m_icon.pixmap(PictureSize).toImage());
        m_picture = picture.width > 0 ? QVariant::fromValue(picture) : QVariant();
    }
    if (m_picture->isValid())
        hints.insert(QStringLiteral("image-data"), *m_picture);

    QDBusMessage m = call(QStringLiteral("Notify"));
    m << m_appName << m_id << m_appId << step.summary << (markup ? escapedMarkup(step.body) : step.body)
      << actions << hints << -1; // the desktop's own time-out, after which it keeps the notice in its history
    m_busy = true;
    m_notifying = QDBusConnection::sessionBus().asyncCall(m, CallTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(*m_notifying, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DBusNotices::finished);
}

void DBusNotices::finished(QDBusPendingCallWatcher* w) {
    w->deleteLater();
    m_notifying.reset();
    m_busy = false;
    const QDBusPendingReply<uint> reply = *w;
    m_id = reply.isError() ? 0 : reply.value();
    pump();
}

void DBusNotices::onActionInvoked(uint id, const QString& key) {
    if (id == 0 || id != m_id)
        return;
    if (key == QLatin1String("watch"))
        Q_EMIT actionInvoked(Action::Watch);
    else if (key == QLatin1String("snooze"))
        Q_EMIT actionInvoked(Action::Snooze);
    else if (key == QLatin1String("default"))
        Q_EMIT actionInvoked(Action::Show);
}

void DBusNotices::onNotificationClosed(uint id, uint reason) {
    // Gone from the screen by its time-out, it stays in the desktop's history (Plasma keeps it
    // there as unread): the id is kept, so the answer in the popup still withdraws it. Closed
    // by the user, or by anyone else: a later notice is a new one.
    constexpr uint Expired = 1;
    if (id != 0 && id == m_id && reason != Expired)
        m_id = 0;
}

void DBusNotices::onServerChanged() {
    // Another server (or none): its ids and capabilities are its own.
    m_capabilities.reset();
    // Waiting steps are kept: the next post asks the new server for its capabilities first.
    m_id = 0;
}
