// A private D-Bus bus for the tests of D-Bus backends, and fake services on it that record the
// calls they receive. A test binary that includes this starts its own bus daemon before main()
// and points both bus addresses at it, so that nothing in it can reach the machine's own buses.
#pragma once

#include <QDBusConnection>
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
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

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
// One bus for the whole test binary.
inline PrivateBus g_bus;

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
inline bool eventually(const std::function<bool()>& condition, int ms = 5000) {
    for (int waited = 0; waited < ms && !condition(); waited += 10)
        QTest::qWait(10);
    return condition();
}
