// The shutdown request on a private D-Bus bus with fake session managers and a fake logind.
#include "desktop/DBusPower.h"

#include "PrivateBus.h"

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

// Checks which D-Bus call a DBusPower shutdown request ends in. Each test builds FakeService
// objects from the ServiceSpec constants, sends one request and compares what the fakes recorded
// with an Expected. In the parameterised suite a session service takes the request and logind must
// stay unasked; in the PowerFallback tests the desktop's way is absent or refuses, and logind must
// get PowerOff. The fakes have to be up before the request, and the bus address is checked first,
// so a missing private bus ends a test before it asks for a shutdown.
struct Expected {
    QString path, interface, member;
    QVariantList arguments;
};

// Exactly one call is accepted, so a repeated request fails just as a wrong one does. The size
// check is an ASSERT because front() on an empty vector is undefined; it returns from this helper
// only, and the calling test goes on.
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
    // Nested as object path, interface, then method name with its D-Bus argument signature, one
    // letter for each argument: "u" and "i" are unsigned and signed integers, "b" is a boolean,
    // and {} means no arguments.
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
// The Plasma6 case expects the call here while the session server and the prompt get none, so this
// service has to be tried before both.
const ServiceSpec PlasmaShutdown{QStringLiteral("org.kde.Shutdown"),
                                 {{QStringLiteral("/Shutdown"),
                                   {{QStringLiteral("org.kde.Shutdown"),
                                     {{QStringLiteral("logout"), {}},
                                      {QStringLiteral("logoutAndShutdown"), {}},
                                      {QStringLiteral("logoutAndReboot"), {}}}}}}}};
// Expected to be called only where PlasmaShutdown is absent, and still ahead of the session
// server, which must stay without calls in that case too.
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
// The bus name and the interface differ by one dot, org.xfce.SessionManager against
// org.xfce.Session.Manager, and a call needs each in its own place.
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
    // Becomes the last part of the test's name, so it must be unique in the suite and hold just
    // letters, digits or underscores.
    const char* name;
    std::vector<const ServiceSpec*> services;
    // An index into services, so it depends on that list's order: in Plasma6 the value 1 is
    // PlasmaShutdown, in Plasma6PromptOnly it is PlasmaPrompt.
    std::size_t answering; // the service that takes the request
    Expected expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Desktop's namespace;
// without it a failing parameter would be printed as raw bytes.
void PrintTo(const Desktop& d, std::ostream* os) {
    *os << d.name;
}

class PowerBackend : public ::testing::TestWithParam<Desktop> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no shutdown is requested when
    // the private bus did not start.
    void SetUp() override { ASSERT_FALSE(g_bus.address.empty()) << "no private D-Bus bus (dbus-daemon)"; }
};

TEST_P(PowerBackend, AskTheSessionManagerThatRuns) {
    const Desktop& d = GetParam();
    // Filled in the order of d.services, so one index names the same service in both vectors.
    std::vector<std::unique_ptr<FakeService>> services;
    for (const ServiceSpec* spec : d.services)
        services.push_back(std::make_unique<FakeService>(spec->name, spec->objects));
    // Present although no call is expected, since a needless fallback can be recorded only if
    // logind is there to get it.
    FakeService logind(Logind.name, Logind.objects);

    // The DBusPower is a temporary destroyed at the end of this statement, so the request has to
    // get through without the caller keeping the object.
    DBusPower().requestShutdown();
    FakeService& answering = *services[d.answering];
    ASSERT_TRUE(eventually([&] { return !answering.calls.empty(); }));
    QTest::qWait(200); // time for a wrong fallback to show
    expectOneCall(answering, d.expected);
    // For Plasma6, index 1 passes by the first condition, and 0 and 2 must have no calls.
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
    // The same call as in the Plasma5 case, because bus name, path and interface are equal in both
    // versions; the fake records it even though its method list has no logout.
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
    // The method exists here but the call is refused, unlike the Plasma 6 test above, where the
    // method itself is unknown.
    FakeService gnome(GnomeSession.name, GnomeSession.objects, /*refuses=*/true);
    FakeService logind(Logind.name, Logind.objects);
    DBusPower().requestShutdown();
    ASSERT_TRUE(eventually([&] { return !logind.calls.empty(); }));
    // One call in all: a refusal must not make the backend ask the session manager again before it
    // turns to logind.
    expectOneCall(gnome, {QStringLiteral("/org/gnome/SessionManager"),
                          QStringLiteral("org.gnome.SessionManager"),
                          QStringLiteral("Shutdown"),
                          {}});
    expectOneCall(logind, LogindPowerOff);
}

} // namespace
