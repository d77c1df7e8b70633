// The termination signals reach the event loop and run the end of the program once.
#include "desktop/SessionWatch.h"

#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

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
                           [&] { return ++queries, true; }, [&] { ++ends; });
        // raise returns only after the handler has run in this thread, so ends still being 0 shows
        // that the work was put off.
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
                       [&] { ++ends; });
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 5000));
    // Gives a second end, if one were queued, the chance to run before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 1);
}

TEST(SessionWatchTest, GivesTheHandlersBackWhenDestroyed) {
    const sighandler_t before = currentHandler(SIGTERM);
    {
        SessionWatch watch([](const std::function<bool()>&) { return true; }, [] { return true; }, [] {});
        EXPECT_NE(currentHandler(SIGTERM), before);
        EXPECT_NE(currentHandler(SIGHUP), SIG_DFL);
    }
    EXPECT_EQ(currentHandler(SIGTERM), before);
}

TEST(SessionWatchTest, AnInterruptTheStartAskedToIgnoreStaysIgnored) {
    // As for a background job of a script: Ctrl+C in that terminal is not meant for it.
    const sighandler_t before = ::signal(SIGINT, SIG_IGN);
    {
        SessionWatch watch([](const std::function<bool()>&) { return true; }, [] { return true; }, [] {});
        EXPECT_EQ(currentHandler(SIGINT), SIG_IGN);
        // SIGTERM is still caught, so only the ignored signal is passed over, not the whole watch.
        EXPECT_NE(currentHandler(SIGTERM), SIG_DFL);
    }
    EXPECT_EQ(currentHandler(SIGINT), SIG_IGN);
    ::signal(SIGINT, before);
}

} // namespace
