// The reminder engine's host, without a window: a wake-up's find reaches every display, and
// what one display is told or answered goes to the others.
#include "reminder/ReminderEngine.h"

#include "FakeWakeTimer.h"
#include "TempDir.h"
#include "schedule/ScheduleList.h"
#include "schedule/SettingsFile.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class SteppedClock final : public Clock {
public:
    QDateTime current;
    QDateTime now() const override { return current; }
};

// A display that writes down what it was told.
struct Recorder final : AnnouncementDisplay {
    QStringList seen;
    void show(const Reminder::Lines& lines, const Options::Values& options) override {
        seen << QStringLiteral("show ") + lines.title + u' ' + QString::fromLatin1(options.wave);
    }
    void answered() override { seen << QStringLiteral("answered"); }
    void choose(DesktopNotices::Action action) override {
        seen << (action == DesktopNotices::Action::Watch ? QStringLiteral("watch") : QStringLiteral("other"));
    }
};

struct ReminderEngineTest : ::testing::Test {
    TempDir dir;
    SettingsFile settings{dir.file(QStringLiteral("tivoket.INI"))};
    Schedule schedule;
    SteppedClock clock;
    FakeWakeTimer wake;
    ReminderEngine engine{schedule, settings, clock, wake};
    Recorder popup;
    Recorder notice;
    void SetUp() override {
        engine.addDisplay(popup);
        engine.addDisplay(notice);
    }
};

TEST_F(ReminderEngineTest, AWakeUpsFindReachesEveryDisplayAndTheNextWakeUpIsAskedFor) {
    // Tuesday's list, 20:00; the advance is 10 minutes by default, and the displays get the
    // check's reading of the options.
    TempDir::writeBytes(settings.path(), "[OPTION]\r\nWave=/snd/a.wav\r\n");
    for (const auto& [column, text] : {std::pair{0, "PM"}, {1, "8"}, {2, "00"}, {3, "News"}})
        schedule.list(3).setCell(1, column, text);
    int checks = 0;
    QObject::connect(&engine, &ReminderEngine::checked, [&] { ++checks; });
    clock.current = QDateTime(QDate(2026, 12, 22), QTime(19, 50, 0));
    engine.start();
    EXPECT_EQ(engine.Timer1, &wake);
    ASSERT_TRUE(wake.isActive()) << "the first check comes at once";
    wake.fire();

    const QStringList shown{QStringLiteral("show Newsの時間ですぅ！ /snd/a.wav")};
    EXPECT_EQ(popup.seen, shown);
    EXPECT_EQ(notice.seen, shown);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(wake.at(), QDateTime(QDate(2026, 12, 22), QTime(19, 50, 1)));
    engine.stop();
    EXPECT_FALSE(wake.isActive());
}

TEST_F(ReminderEngineTest, WhatOneDisplayShowedOrAnsweredGoesToTheOthersOnly) {
    Options::Values options;
    options.wave = "b.wav";
    engine.announce({QStringLiteral("A"), QString()}, options, &popup); // the popup's re-alert
    engine.answer(&popup);
    engine.choose(DesktopNotices::Action::Watch, &notice);
    EXPECT_EQ(popup.seen, QStringList{QStringLiteral("watch")});
    EXPECT_EQ(notice.seen, (QStringList{QStringLiteral("show A b.wav"), QStringLiteral("answered")}));
}

} // namespace
