// The shutdown request on a private D-Bus bus with fake session managers and a fake logind.
#include "platform/PowerService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Started before main(), so both bus addresses point at it before anything in the process
// opens a D-Bus connection: nothing here can reach the machine's own buses.
struct PrivateBus {
    std::string address;
    pid_t pid = 0;
    std::string folder;

    PrivateBus() {
        const char* dead = "unix:path=/nonexistent/tivoket-test-bus";
        setenv("DBUS_SESSION_BUS_ADDRESS", dead, 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", dead, 1);
        unsetenv("DBUS_STARTER_ADDRESS");
        if (listingTestsOnly())
            return;

        std::string tmpl = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/tivoket-bus-XXXXXX";
        if (!mkdtemp(tmpl.data()))
            return;
        folder = tmpl;
        // A session-type bus without service activation: only what the test registers answers.
        std::ofstream(folder + "/bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << folder
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
               "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        const std::string command =
            "dbus-daemon --config-file='" + folder + "/bus.conf' --fork --print-address=1 --print-pid=1";
        FILE* out = popen(command.c_str(), "r");
        if (!out)
            return;
        char line[512] = {};
        if (fgets(line, sizeof line, out))
            address = std::string(line, strcspn(line, "\n"));
        if (fgets(line, sizeof line, out))
            pid = static_cast<pid_t>(atoi(line));
        pclose(out);
        if (!address.empty() && pid > 0) {
            setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
            setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
        }
    }
    ~PrivateBus() {
        if (pid > 0)
            kill(pid, SIGTERM);
        if (!folder.empty())
            std::system(("rm -rf '" + folder + "'").c_str());
    }

    // gtest_discover_tests runs the binary only to list the tests.
    static bool listingTestsOnly() {
        std::ifstream cmdline("/proc/self/cmdline");
        std::string arg;
        while (std::getline(cmdline, arg, '\0'))
            if (arg == "--gtest_list_tests")
                return true;
        return false;
    }
};
PrivateBus g_bus;

struct Call {
    QString path, interface, member;
    QVariantList arguments;
};

// A service on its own connection, so calls reach it through the bus daemon.
class FakeService : public QDBusVirtualObject {
public:
    FakeService(const QString& service, const QString& path, bool refuses = false)
        : m_connection(QDBusConnection::connectToBus(QString::fromStdString(g_bus.address), service)),
          m_refuses(refuses) {
        EXPECT_TRUE(m_connection.registerVirtualObject(path, this));
        EXPECT_TRUE(m_connection.registerService(service)) << service.toStdString();
    }
    ~FakeService() override {
        const QString name = m_connection.name();
        m_connection = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.push_back({message.path(), message.interface(), message.member(), message.arguments()});
        connection.send(m_refuses
                            ? message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("refused"))
                            : message.createReply());
        return true;
    }

    std::vector<Call> calls;

private:
    QDBusConnection m_connection;
    bool m_refuses;
};

// Runs the event loop until the condition holds or the time is up.
bool eventually(const std::function<bool()>& condition, int ms = 5000) {
    for (int waited = 0; waited < ms && !condition(); waited += 10)
        QTest::qWait(10);
    return condition();
}

struct Expected {
    QString path, interface, member;
    QVariantList arguments;
};

void expectOneCall(const FakeService& service, const Expected& e) {
    ASSERT_EQ(service.calls.size(), 1u);
    const Call& c = service.calls.front();
    EXPECT_EQ(c.path, e.path);
    EXPECT_EQ(c.interface, e.interface);
    EXPECT_EQ(c.member, e.member);
    EXPECT_EQ(c.arguments, e.arguments);
}

const Expected Gnome{QStringLiteral("/org/gnome/SessionManager"),
                     QStringLiteral("org.gnome.SessionManager"),
                     QStringLiteral("Shutdown"),
                     {}};
const Expected Kde{QStringLiteral("/KSMServer"),
                   QStringLiteral("org.kde.KSMServerInterface"),
                   QStringLiteral("logout"),
                   {0, 2, 0}};
const Expected Xfce{QStringLiteral("/org/xfce/SessionManager"),
                    QStringLiteral("org.xfce.Session.Manager"),
                    QStringLiteral("Shutdown"),
                    {true}};
const Expected Logind{QStringLiteral("/org/freedesktop/login1"),
                      QStringLiteral("org.freedesktop.login1.Manager"),
                      QStringLiteral("PowerOff"),
                      {true}};

struct SessionCase {
    const char* name;
    const char* service;
    const Expected* expected;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class PowerBackend : public ::testing::TestWithParam<SessionCase> {
protected:
    void SetUp() override { ASSERT_FALSE(g_bus.address.empty()) << "no private D-Bus bus (dbus-daemon)"; }
};

TEST_P(PowerBackend, AskTheSessionManagerThatRuns) {
    const SessionCase& c = GetParam();
    FakeService manager(QLatin1String(c.service), c.expected->path);
    FakeService logind(QStringLiteral("org.freedesktop.login1"), Logind.path);

    DBusPower().requestShutdown();
    ASSERT_TRUE(eventually([&] { return !manager.calls.empty(); }));
    QTest::qWait(200); // time for a wrong fallback to show
    expectOneCall(manager, *c.expected);
    EXPECT_TRUE(logind.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, PowerBackend,
                         ::testing::Values(SessionCase{"Gnome", "org.gnome.SessionManager", &Gnome},
                                           SessionCase{"Kde", "org.kde.ksmserver", &Kde},
                                           SessionCase{"Xfce", "org.xfce.SessionManager", &Xfce}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PowerFallback, WithoutASessionManagerLogindPowersOff) {
    ASSERT_FALSE(g_bus.address.empty());
    FakeService logind(QStringLiteral("org.freedesktop.login1"), Logind.path);
    DBusPower().requestShutdown();
    ASSERT_TRUE(eventually([&] { return !logind.calls.empty(); }));
    expectOneCall(logind, Logind);
}

TEST(PowerFallback, ASessionManagerThatRefusesLeavesItToLogind) {
    ASSERT_FALSE(g_bus.address.empty());
    FakeService gnome(QStringLiteral("org.gnome.SessionManager"), Gnome.path, /*refuses=*/true);
    FakeService logind(QStringLiteral("org.freedesktop.login1"), Logind.path);
    DBusPower().requestShutdown();
    ASSERT_TRUE(eventually([&] { return !logind.calls.empty(); }));
    expectOneCall(gnome, Gnome);
    expectOneCall(logind, Logind);
}

} // namespace
