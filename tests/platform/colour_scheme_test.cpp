// The colour-scheme preference: the settings portal on a private bus (its answer at start-up
// and its later changes), the fallbacks without it, and the palette the program then has.
#include "desktop/ColourScheme.h"

#include "PrivateBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// The same string is the service name on the bus and this process's own name for the connection.
const QString Portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Settings = QStringLiteral("org.freedesktop.portal.Settings");

// The settings portal, answering Read("org.freedesktop.appearance", "color-scheme") as the
// portals of Debian 12 do (a variant in a variant). It answers from a thread of its own, as
// the program's read at start-up waits for the answer.
class FakePortal : public QDBusVirtualObject {
public:
    // The object moves to its running thread before it is registered, so Qt delivers calls there
    // even while the test's thread is blocked in follow(). The service name comes last: whoever
    // sees it on the bus also finds the object.
    explicit FakePortal(uint scheme) : m_scheme(scheme) {
        m_thread.start();
        moveToThread(&m_thread);
        m_connection = QDBusConnection::connectToBus(QString::fromStdString(g_bus.address), Portal);
        EXPECT_TRUE(m_connection.registerVirtualObject(PortalPath, this));
        EXPECT_TRUE(m_connection.registerService(Portal));
    }
    ~FakePortal() override {
        m_connection.unregisterService(Portal);
        m_connection.unregisterObject(PortalPath);
        const QString name = m_connection.name();
        // Qt closes a named connection only once no QDBusConnection refers to it, so the name is
        // saved and the member emptied before the disconnect. The next FakePortal can then open a
        // connection under the same name.
        m_connection = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
        m_thread.quit();
        m_thread.wait();
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == Settings && message.member() == QLatin1String("Read") &&
            message.arguments().value(0).toString() == QLatin1String("org.freedesktop.appearance") &&
            message.arguments().value(1).toString() == QLatin1String("color-scheme")) {
            reads++;
            // For scheme 1 the reply is a variant holding a variant holding the uint 1. The
            // QVariant handed to createReply is only the carrier and adds no level on the bus.
            const QVariant inner = QVariant::fromValue(QDBusVariant(QVariant::fromValue(m_scheme.load())));
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        }
        return true;
    }
    // Runs in the test's thread while handleMessage reads m_scheme in the other, hence the atomic.
    // The value is stored before the signal goes out, so a Read made on hearing it gets the new
    // one. The signal wraps the value once, not twice.
    void change(uint scheme) {
        m_scheme = scheme;
        QDBusMessage s = QDBusMessage::createSignal(PortalPath, Settings, QStringLiteral("SettingChanged"));
        s << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
          << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
        m_connection.send(s);
    }
    std::atomic<int> reads{0};

private:
    QThread m_thread;
    QDBusConnection m_connection{QString()};
    std::atomic<uint> m_scheme;
};

// The palette is state of the whole application: without the restore in TearDown, a dark result
// would leak into the next test. The variables are cleared so that a developer's own desktop
// cannot decide the outcome.
struct SchemeTest : ::testing::Test {
    void SetUp() override {
        light = QApplication::palette();
        ASSERT_FALSE(ColourScheme::isDark(light));
        qunsetenv("GTK_THEME");
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override { QApplication::setPalette(light); }
    QPalette light;
};

TEST_F(SchemeTest, ThePortalsDarkPreferenceGivesTheDarkPaletteAndItsChangeTheLightOneBack) {
    FakePortal portal(1);
    {
        ColourScheme scheme;
        scheme.follow();
        // No event loop has run here since follow(), so the count shows that it asked exactly once
        // and waited for the answer itself.
        EXPECT_EQ(portal.reads, 1);
        EXPECT_TRUE(ColourScheme::isDark(QApplication::palette())) << "at once, before any window is made";
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x31, 0x36, 0x3b));

        portal.change(2);
        EXPECT_TRUE(eventually([] { return !ColourScheme::isDark(QApplication::palette()); }));
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), light.color(QPalette::Window));
        portal.change(1);
        EXPECT_TRUE(eventually([] { return ColourScheme::isDark(QApplication::palette()); }));
    }
}

TEST_F(SchemeTest, NoPreferenceOrALightOneLeavesThePaletteAsItIs) {
    // GTK_THEME asks for dark in both rounds. With 0 the portal has no preference and the theme
    // turns the palette dark; with 2 the portal's light answer wins and it stays light.
    for (const uint value : {0u, 2u}) {
        FakePortal portal(value);
        qputenv("GTK_THEME", "Adwaita:dark"); // the portal's answer counts first, when it has one
        ColourScheme scheme;
        scheme.follow();
        EXPECT_EQ(portal.reads, 1);
        EXPECT_EQ(ColourScheme::isDark(QApplication::palette()), value == 0) << value << ": 0 falls back";
        // The round with 0 ends dark; without this reset the round with 2 would start from that
        // palette.
        QApplication::setPalette(light);
    }
}

TEST_F(SchemeTest, WithoutAPortalTheDesktopsThemeDecides) {
    qputenv("XDG_CURRENT_DESKTOP", "LXQt");
    qputenv("GTK_THEME", "Adwaita-dark");
    ColourScheme scheme;
    scheme.follow();
    EXPECT_TRUE(ColourScheme::isDark(QApplication::palette()));
}

TEST(SchemeFallback, GtkThemeOrLxqtTheme) {
    const struct {
        const char* gtk;
        const char* desktop;
        const char* lxqt;
        std::optional<bool> dark;
    } cases[] = {
        {"Adwaita:dark", "GNOME", "", true},
        {"Adwaita-dark", "", "", true},
        {"Arc-Dark-solid", "", "", true},
        {"Adwaita", "LXQt", "theme=dark", false}, // a GTK_THEME says it all
        {"Darkroom", "", "", false},
        {"", "LXQt", "[General]\r\nlanguage=ja\r\ntheme=dark\r\n", true},
        {"", "X-Cinnamon:LXQt", "[General]\ntheme = Kvantum Dark\n", true},
        {"", "LXQt", "[General]\ntheme=frost\n", false},
        {"", "LXQt", "", std::nullopt},
        {"", "GNOME", "theme=dark", std::nullopt},
    };
    // Dark must be a word of its own: Arc-Dark-solid counts, Darkroom does not. The LXQt text is
    // heeded only if GTK_THEME is empty and LXQt is among the colon-separated desktops, so GNOME
    // with theme=dark gives nullopt, which means undecided rather than light.
    for (const auto& c : cases)
        EXPECT_EQ(ColourScheme::fromFallback(QString::fromUtf8(c.gtk), QString::fromUtf8(c.desktop),
                                             QString::fromUtf8(c.lxqt)),
                  c.dark)
            << c.gtk << " / " << c.desktop << " / " << c.lxqt;
}

} // namespace
