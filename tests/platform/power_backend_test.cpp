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
#include <map>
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

// The methods of one interface, by name, each with its argument signature.
using Methods = std::map<QString, QString>;
// The objects a service has, by path, each with its interfaces.
using Objects = std::map<QString, std::map<QString, Methods>>;

// A service on its own connection, so calls reach it through the bus daemon. It answers only
// the methods of the interfaces it is given, as the real service does: another path, name
// or argument list gets the error the real one would send.
class FakeService : public QDBusVirtualObject {
public:
    FakeService(const QString& service, Objects objects, bool refuses = false)
        : m_connection(QDBusConnection::connectToBus(QString::fromStdString(g_bus.address), service)),
          m_objects(std::move(objects)), m_refuses(refuses) {
        for (const auto& object : m_objects)
            EXPECT_TRUE(m_connection.registerVirtualObject(object.first, this));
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
        connection.send(answer(message));
        return true;
    }

    std::vector<Call> calls;

private:
    QDBusMessage answer(const QDBusMessage& message) const {
        const auto object = m_objects.find(message.path());
        if (object == m_objects.end())
            return message.createErrorReply(QDBusError::UnknownObject, message.path());
        const auto interface = object->second.find(message.interface());
        const Methods* methods = interface == object->second.end() ? nullptr : &interface->second;
        const auto method = methods ? methods->find(message.member()) : Methods::const_iterator{};
        if (!methods || method == methods->end() || method->second != message.signature())
            return message.createErrorReply(QDBusError::UnknownMethod, message.member());
        if (m_refuses)
            return message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("refused"));
        return message.createReply();
    }

    QDBusConnection m_connection;
    Objects m_objects;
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

// The services as the desktops have them today (the methods that matter and their
// neighbours).
struct ServiceSpec {
    QString name;
    Objects objects;
};
const ServiceSpec GnomeSession{QStringLiteral("org.gnome.SessionManager"),
                               {{QStringLiteral("/org/gnome/SessionManager"),
                                 {{QStringLiteral("org.gnome.SessionManager"),
                                   {{QStringLiteral("Shutdown"), {}},
                                    {QStringLiteral("Reboot"), {}},
                                    {QStringLiteral("CanShutdown"), {}},
                                    {QStringLiteral("Logout"), QStringLiteral("u")}}}}}}};
// Plasma 6: the session server has no logout of its own any more; the shutdown service and
// the logout prompt do it.
const ServiceSpec Plasma6Server{QStringLiteral("org.kde.ksmserver"),
                                {{QStringLiteral("/KSMServer"),
                                  {{QStringLiteral("org.kde.KSMServerInterface"),
                                    {{QStringLiteral("isShuttingDown"), {}},
                                     {QStringLiteral("saveCurrentSession"), {}},
                                     {QStringLiteral("closeSession"), {}},
                                     {QStringLiteral("resetLogout"), {}}}}}}}};
const ServiceSpec PlasmaShutdown{QStringLiteral("org.kde.Shutdown"),
                                 {{QStringLiteral("/Shutdown"),
                                   {{QStringLiteral("org.kde.Shutdown"),
                                     {{QStringLiteral("logout"), {}},
                                      {QStringLiteral("logoutAndShutdown"), {}},
                                      {QStringLiteral("logoutAndReboot"), {}}}}}}}};
const ServiceSpec PlasmaPrompt{QStringLiteral("org.kde.LogoutPrompt"),
                               {{QStringLiteral("/LogoutPrompt"),
                                 {{QStringLiteral("org.kde.LogoutPrompt"),
                                   {{QStringLiteral("promptLogout"), {}},
                                    {QStringLiteral("promptShutDown"), {}},
                                    {QStringLiteral("promptReboot"), {}}}}}}}};
// Plasma 5 before the shutdown service: the session server's logout(confirm, type, mode).
const ServiceSpec Plasma5Server{QStringLiteral("org.kde.ksmserver"),
                                {{QStringLiteral("/KSMServer"),
                                  {{QStringLiteral("org.kde.KSMServerInterface"),
                                    {{QStringLiteral("logout"), QStringLiteral("iii")},
                                     {QStringLiteral("canShutdown"), {}},
                                     {QStringLiteral("isShuttingDown"), {}}}}}}}};
const ServiceSpec XfceSession{QStringLiteral("org.xfce.SessionManager"),
                              {{QStringLiteral("/org/xfce/SessionManager"),
                                {{QStringLiteral("org.xfce.Session.Manager"),
                                  {{QStringLiteral("Shutdown"), QStringLiteral("b")},
                                   {QStringLiteral("Restart"), QStringLiteral("b")},
                                   {QStringLiteral("Logout"), QStringLiteral("bb")},
                                   {QStringLiteral("CanShutdown"), {}}}}}}}};
const ServiceSpec Logind{QStringLiteral("org.freedesktop.login1"),
                         {{QStringLiteral("/org/freedesktop/login1"),
                           {{QStringLiteral("org.freedesktop.login1.Manager"),
                             {{QStringLiteral("PowerOff"), QStringLiteral("b")},
                              {QStringLiteral("Reboot"), QStringLiteral("b")}}}}}}};

const Expected LogindPowerOff{QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"),
                              QStringLiteral("PowerOff"),
                              {true}};

struct Desktop {
    const char* name;
    std::vector<const ServiceSpec*> services;
    std::size_t answering; // the service that takes the request
    Expected expected;
};

void PrintTo(const Desktop& d, std::ostream* os) {
    *os << d.name;
}

class PowerBackend : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override { ASSERT_FALSE(g_bus.address.empty()) << "no private D-Bus bus (dbus-daemon)"; }
};

TEST_P(PowerBackend, AskTheSessionManagerThatRuns) {
    const Desktop& d = GetParam();
    std::vector<std::unique_ptr<FakeService>> services;
    for (const ServiceSpec* spec : d.services)
        services.push_back(std::make_unique<FakeService>(spec->name, spec->objects));
    FakeService logind(Logind.name, Logind.objects);

    DBusPower().requestShutdown();
    FakeService& answering = *services[d.answering];
    ASSERT_TRUE(eventually([&] { return !answering.calls.empty(); }));
    QTest::qWait(200); // time for a wrong fallback to show
    expectOneCall(answering, d.expected);
    for (std::size_t i = 0; i < services.size(); ++i)
        EXPECT_TRUE(i == d.answering || services[i]->calls.empty()) << d.services[i]->name.toStdString();
    EXPECT_TRUE(logind.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, PowerBackend,
    ::testing::Values(Desktop{"Gnome",
                              {&GnomeSession},
                              0,
                              {QStringLiteral("/org/gnome/SessionManager"),
                               QStringLiteral("org.gnome.SessionManager"),
                               QStringLiteral("Shutdown"),
                               {}}},
                      Desktop{"Plasma6",
                              {&Plasma6Server, &PlasmaShutdown, &PlasmaPrompt},
                              1,
                              {QStringLiteral("/Shutdown"),
                               QStringLiteral("org.kde.Shutdown"),
                               QStringLiteral("logoutAndShutdown"),
                               {}}},
                      // The shutdown service not running (and not started by this bus): the prompt.
                      Desktop{"Plasma6PromptOnly",
                              {&Plasma6Server, &PlasmaPrompt},
                              1,
                              {QStringLiteral("/LogoutPrompt"),
                               QStringLiteral("org.kde.LogoutPrompt"),
                               QStringLiteral("promptShutDown"),
                               {}}},
                      Desktop{"Plasma5",
                              {&Plasma5Server},
                              0,
                              {QStringLiteral("/KSMServer"),
                               QStringLiteral("org.kde.KSMServerInterface"),
                               QStringLiteral("logout"),
                               {0, 2, 0}}},
                      Desktop{"Xfce",
                              {&XfceSession},
                              0,
                              {QStringLiteral("/org/xfce/SessionManager"),
                               QStringLiteral("org.xfce.Session.Manager"),
                               QStringLiteral("Shutdown"),
                               {true}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only when every way of the desktop is missing or refuses does logind get the request: here
// Plasma 6's session server, which answers the old logout as the unknown method it now is.
TEST(PowerFallback, LogindComesAfterEveryWayOfTheDesktop) {
    ASSERT_FALSE(g_bus.address.empty());
    FakeService server(Plasma6Server.name, Plasma6Server.objects);
    FakeService logind(Logind.name, Logind.objects);
    DBusPower().requestShutdown();
    ASSERT_TRUE(eventually([&] { return !server.calls.empty(); }));
    ASSERT_TRUE(eventually([&] { return !logind.calls.empty(); }));
    expectOneCall(server, {QStringLiteral("/KSMServer"),
                           QStringLiteral("org.kde.KSMServerInterface"),
                           QStringLiteral("logout"),
                           {0, 2, 0}});
    expectOneCall(logind, LogindPowerOff);
}

TEST(PowerFallback, WithoutASessionManagerLogindPowersOff) {
    ASSERT_FALSE(g_bus.address.empty());
    FakeService logind(Logind.name, Logind.objects);
    DBusPower().requestShutdown();
    ASSERT_TRUE(eventually([&] { return !logind.calls.empty(); }));
    expectOneCall(logind, LogindPowerOff);
}

TEST(PowerFallback, ASessionManagerThatRefusesLeavesItToLogind) {
    ASSERT_FALSE(g_bus.address.empty());
    FakeService gnome(GnomeSession.name, GnomeSession.objects, /*refuses=*/true);
    FakeService logind(Logind.name, Logind.objects);
    DBusPower().requestShutdown();
    ASSERT_TRUE(eventually([&] { return !logind.calls.empty(); }));
    expectOneCall(gnome, {QStringLiteral("/org/gnome/SessionManager"),
                          QStringLiteral("org.gnome.SessionManager"),
                          QStringLiteral("Shutdown"),
                          {}});
    expectOneCall(logind, LogindPowerOff);
}

} // namespace
