// The wake timer's real backend: a timerfd on the wall clock, woken by the kernel.
#include "desktop/TimerfdWake.h"

#include <QDateTime>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Woken {
    explicit Woken(WakeTimer& wake) {
        QObject::connect(&wake, &WakeTimer::woke, [this] {
            ++count;
            at = QDateTime::currentMSecsSinceEpoch();
        });
    }
    int count = 0;
    qint64 at = 0;
};

TEST(TimerfdWakeTest, WakesOnceAtTheMomentNotBefore) {
    TimerfdWake wake;
    ASSERT_TRUE(wake.onWallClock());
    Woken woken(wake);
    const qint64 moment = QDateTime::currentMSecsSinceEpoch() + 150;
    wake.wakeAt(moment);
    EXPECT_TRUE(wake.isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return woken.count > 0; }, 5000));
    EXPECT_GE(woken.at, moment);
    EXPECT_FALSE(wake.isActive());
    QTest::qWait(50);
    EXPECT_EQ(woken.count, 1);
}

// A later request replaces the earlier one; a moment that has passed wakes at once.
TEST(TimerfdWakeTest, ANewMomentReplacesTheOldOneAndStopDisarms) {
    TimerfdWake wake;
    Woken woken(wake);
    wake.wakeAt(QDateTime::currentMSecsSinceEpoch() + 3600 * 1000);
    wake.wakeAt(QDateTime::currentMSecsSinceEpoch() - 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return woken.count > 0; }, 5000));

    wake.wakeAt(QDateTime::currentMSecsSinceEpoch() + 100);
    wake.stop();
    EXPECT_FALSE(wake.isActive());
    QTest::qWait(300);
    EXPECT_EQ(woken.count, 1);
}

} // namespace
