// The colour-scheme preference over D-Bus and the files of the desktop; the dark palette.
#include "desktop/ColourScheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Decides whether the desktop wants dark or light colours and switches the application's palette
// to match. follow() asks the desktop portal over the session bus; when that gives no preference
// at once, GTK_THEME or LXQt's configuration file is consulted. Later portal replies and change
// signals arrive through the event loop and go through the same unwrapping and value mapping. A
// clear answer ends in apply(), which keeps the replaced palette in m_before so that a later
// switch to light can bring it back. Without a preference from any source the palette stays as it
// is.
const QString Portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Settings = QStringLiteral("org.freedesktop.portal.Settings");
const QString Group = QStringLiteral("org.freedesktop.appearance");
const QString Key = QStringLiteral("color-scheme");
constexpr int PortalWaitMs = 300;

// Read answers a variant that older portals wrap in one more.
uint unwrapped(QVariant v) {
    // Stops at the first value that is not itself a variant, so one layer or several give the same
    // number. Content that is not a number becomes 0, which fromPortalValue() takes as no
    // preference.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v.toUInt();
}

QString lxqtConfText() {
    const QString file =
        QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("lxqt/lxqt.conf"));
    QFile f(file);
    // A file that is absent, unreadable or over 1 MiB gives empty text, in which fromFallback()
    // finds no theme line.
    if (file.isEmpty() || f.size() > 1 << 20 || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

// An empty result is not the same as false: it sends follow() on to the fallback, and makes later
// replies and signals leave the palette alone.
std::optional<bool> ColourScheme::fromPortalValue(uint value) {
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    return std::nullopt;
}

std::optional<bool> ColourScheme::fromFallback(const QString& gtkTheme, const QString& currentDesktop,
                                               const QString& lxqtConf) {
    // The word must stand apart from other letters: "Adwaita:dark" and "Breeze-Dark" match,
    // "Darkish" does not.
    static const QRegularExpression dark(QStringLiteral("(^|[-_:\\s])dark($|[-_\\s])"),
                                         QRegularExpression::CaseInsensitiveOption);
    // A GTK theme that is set settles the matter either way: "Adwaita" gives false, not empty, and
    // LXQt's text is then ignored.
    if (!gtkTheme.isEmpty())
        return dark.match(gtkTheme).hasMatch();
    if (!currentDesktop.split(u':').contains(QStringLiteral("LXQt"), Qt::CaseInsensitive))
        return std::nullopt;
    // Multiline mode ties the match to the start of a line, so "icon_theme=..." is passed over.
    static const QRegularExpression theme(QStringLiteral("^\\s*theme\\s*=\\s*(.*?)\\s*$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = theme.match(lxqtConf);
    if (!m.hasMatch())
        return std::nullopt;
    return dark.match(m.captured(1)).hasMatch();
}

QPalette ColourScheme::darkPalette() {
    // Breeze Dark's colours, which the program's fixed-colour rules already read well on.
    const QColor window(0x31, 0x36, 0x3b), base(0x23, 0x26, 0x29), text(0xef, 0xf0, 0xf1);
    const QColor disabledText(0x6e, 0x71, 0x75), highlight(0x3d, 0xae, 0xe9);
    QPalette p(text, window, window.lighter(130), window.darker(130), window.darker(110), text, text, base,
               window);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    p.setColor(QPalette::LinkVisited, QColor(0x9b, 0x59, 0xb6));
    p.setColor(QPalette::BrightText, Qt::white);
    // The constructor and the setColor() calls above fill all colour groups at once, so the
    // disabled entries must come after them or be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, window.lighter(120));
    return p;
}

bool ColourScheme::isDark(const QPalette& palette) {
    // For the window colour of darkPalette() the lightness is (49 + 59) / 2 / 255, about 0.21, so
    // it counts as dark.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

void ColourScheme::follow() {
    std::optional<bool> dark;
    // Only a session that names its bus is asked: the bus library would otherwise start one.
    QDBusConnection bus = qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
                              ? QDBusConnection(QString())
                              : QDBusConnection::sessionBus();
    QDBusMessage read = QDBusMessage::createMethodCall(Portal, PortalPath, Settings, QStringLiteral("Read"));
    read << Group << Key;
    QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (names && names->isServiceRegistered(Portal)) {
        // If the portal leaves the bus just after the check, the call fails instead of starting it
        // again.
        read.setAutoStartService(false);
        // Holds up the caller for at most 300 ms; a timeout comes back as an error message, so
        // `dark` stays empty and the fallback decides.
        const QDBusMessage reply = bus.call(read, QDBus::Block, PortalWaitMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            dark = fromPortalValue(unwrapped(reply.arguments().constFirst()));
    } else if (names && names->activatableServiceNames().value().contains(Portal)) {
        // At login the portal may not run yet: started by this call, it answers later.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
        // By now the fallback below may have set a palette; a clear answer overrides it, any other
        // leaves it.
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                if (const std::optional<bool> dark =
                        fromPortalValue(unwrapped(reply.arguments().constFirst())))
                    apply(*dark);
        });
    }
    // Only the appearance group's changes reach the program: the portal reports every setting
    // of the desktop, and the others would wake it for nothing.
    if (bus.isConnected())
        bus.connect(Portal, PortalPath, Settings, QStringLiteral("SettingChanged"), QStringList{Group},
                    QString(), this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (!dark)
        dark = fromFallback(qEnvironmentVariable("GTK_THEME"), qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                            lxqtConfText());
    if (dark)
        apply(*dark);
}

void ColourScheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    // The signal match covers the group alone, so its other keys still arrive here.
    if (group != Group || key != Key)
        return;
    if (const std::optional<bool> dark = fromPortalValue(unwrapped(value.variant())))
        apply(*dark);
}

void ColourScheme::apply(bool dark) {
    // A filled m_before means the dark palette was put in here. Without that test a repeated dark
    // answer would save the dark palette as the one to restore. A palette that was dark already is
    // left alone, and a later light answer then changes nothing.
    if (dark && !m_before && !isDark(QApplication::palette())) {
        m_before = QApplication::palette();
        QApplication::setPalette(darkPalette());
    } else if (!dark && m_before) {
        QApplication::setPalette(*m_before);
        m_before.reset();
    }
}
