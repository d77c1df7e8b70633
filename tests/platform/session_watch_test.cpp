// The termination signals reach the event loop and run the end of the program once; a session
// manager that never answers the join holds up nothing.
#include "desktop/SessionWatch.h"

#include "TempDir.h"

#include <QFile>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Raises real signals in the test process and checks what SessionWatch makes of them: the handler
// itself must not do the work, and the third callback must run once when the event loop turns,
// without the first two being asked. The later tests compare the signal handlers before, during
// and after a watch's life.
sighandler_t currentHandler(int signo) {
    // With a null new action sigaction changes nothing and only reports the current one.
    struct sigaction sa {};
    ::sigaction(signo, nullptr, &sa);
    return sa.sa_handler;
}

TEST(SessionWatchTest, TerminationSignalsRunTheEndOnTheEventLoop) {
    ::signal(SIGINT, SIG_DFL); // whatever this test program inherited
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
        int ends = 0;
        int queries = 0;
        SessionWatch watch([&](const std::function<bool()>&) { return ++queries, true; },
                           [&] { return ++queries, true; }, [&](bool) { ++ends; });
        ASSERT_EQ(::raise(signo), 0);
        EXPECT_EQ(ends, 0) << "the handler itself must not do the work";
        EXPECT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 5000)) << signo;
        EXPECT_EQ(ends, 1) << signo;
        EXPECT_EQ(queries, 0) << signo;
    }
}

TEST(SessionWatchTest, TwoSignalsBeforeTheLoopRunsEndOnce) {
    int ends = 0;
    SessionWatch watch([](const std::function<bool()>&) { return true; }, [] { return true; },
                       [&](bool) { ++ends; });
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 1);
}

TEST(SessionWatchTest, GivesTheHandlersBackWhenDestroyed) {
    const sighandler_t before = currentHandler(SIGTERM);
    {
        SessionWatch watch([](const std::function<bool()>&) { return true; }, [] { return true; },
                           [](bool) {});
        EXPECT_NE(currentHandler(SIGTERM), before);
        EXPECT_NE(currentHandler(SIGHUP), SIG_DFL);
    }
    EXPECT_EQ(currentHandler(SIGTERM), before);
}

TEST(SessionWatchTest, AnInterruptTheStartAskedToIgnoreStaysIgnored) {
    // As for a background job of a script: Ctrl+C in that terminal is not meant for it.
    const sighandler_t before = ::signal(SIGINT, SIG_IGN);
    {
        SessionWatch watch([](const std::function<bool()>&) { return true; }, [] { return true; },
                           [](bool) {});
        EXPECT_EQ(currentHandler(SIGINT), SIG_IGN);
        EXPECT_NE(currentHandler(SIGTERM), SIG_DFL);
    }
    EXPECT_EQ(currentHandler(SIGINT), SIG_IGN);
    ::signal(SIGINT, before);
}

// A "session manager" at an address of the test's own: it takes the connection and then says
// nothing, or only garbage, until the test lets it go (or a deadline passes), and records
// whether the program's event loop had run by then.
class MuteManager {
public:
    MuteManager(const QString& path, bool garbage, const std::atomic<bool>& looped) {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(),
                    std::min<size_t>(name.size(), sizeof address.sun_path - 1));
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener, 4), 0);
        m_thread = std::thread([this, garbage, &looped] {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (garbage && client >= 0) {
                const char noise[] = "\x01\x02\xff\xff\xff\xff garbage, not ICE \x7f\x00\x00\x10";
                [[maybe_unused]] const ssize_t n = ::write(client, noise, sizeof noise);
            }
            std::unique_lock<std::mutex> lock(m_mutex);
            m_released.wait_for(lock, std::chrono::seconds(8), [this] { return m_release; });
            m_loopRan = looped.load();
            if (client >= 0)
                ::close(client);
            ::close(m_listener);
        });
    }
    ~MuteManager() { letGo(); }

    // Ends the manager; whether the loop had run while it held the connection.
    bool letGo() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_release = true;
            m_released.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
        return m_loopRan;
    }

private:
    int m_listener = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
    bool m_loopRan = false;
};

// A hung manager, or a stale address that something else now answers, must not keep the
// program from its loop (its icon, its reminders): the join waits off the loop and is given up.
TEST(SessionWatchTest, AManagerThatDoesNotAnswerHoldsUpNothing) {
    const QByteArray before = qgetenv("SESSION_MANAGER");
    for (const bool garbage : {false, true}) {
        SCOPED_TRACE(garbage ? "garbage" : "silence");
        TempDir dir;
        const QString path = dir.file(QStringLiteral("ice"));
        std::atomic<bool> looped{false};
        MuteManager manager(path, garbage, looped);
        qputenv("SESSION_MANAGER",
                "local/" + QSysInfo::machineHostName().toLatin1() + ":" + QFile::encodeName(path));
        QTimer::singleShot(0, [&looped] { looped = true; });
        int ends = 0;
        SessionWatch watch([](const std::function<bool()>&) { return true; }, [] {},
                           [&ends](bool) { ++ends; }, std::chrono::milliseconds(300));
        EXPECT_TRUE(QTest::qWaitFor([&] { return looped.load(); }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !watch.joining(); }, 10000));
        EXPECT_FALSE(watch.connected());
        EXPECT_TRUE(manager.letGo()) << "the loop waited for the manager";
        // Without the session the program runs on, and still ends on a signal.
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 5000));
    }
    if (before.isEmpty())
        qunsetenv("SESSION_MANAGER");
    else
        qputenv("SESSION_MANAGER", before);
}

} // namespace
