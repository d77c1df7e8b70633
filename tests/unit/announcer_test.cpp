// The announcer: what one check at a clock reading hands to the popup.
#include "reminder/Announcer.h"

#include "FakeWakeTimer.h"
#include "TempDir.h"
#include "TestText.h"
#include "schedule/ScheduleList.h"
#include "schedule/SettingsFile.h"

#include <gtest/gtest.h>

namespace {

constexpr ListNo Tue = 3;

class SteppedClock final : public Clock {
public:
    QDateTime current;
    QDateTime now() const override { return current; }
};

// Tuesday 22 December 2026.
QDateTime tue(int h, int m, int s) {
    return {QDate(2026, 12, 22), QTime(h, m, s)};
}

class AnnouncerTest : public ::testing::Test {
protected:
    void SetUp() override { writeMin("10"); }
    void writeMin(const char* min) {
        TempDir::writeBytes(ini, QByteArray("[OPTION]\r\nmin=") + min + "\r\n");
    }
    void row(ListNo list, int row, std::initializer_list<const char*> cells) {
        int column = 0;
        for (const char* text : cells)
            schedule.list(list).setCell(row, column++, sjis(text));
    }
    std::optional<Announcement> checkAt(const QDateTime& t) {
        clock.current = t;
        return announcer.check();
    }
    // The wake timer goes off with the clock at t, as at its moment or when the clock is set.
    std::optional<Announcement> wokenAt(const QDateTime& t) {
        clock.current = t;
        std::optional<Announcement> found;
        const auto c = QObject::connect(&wake, &WakeTimer::woke, [&] { found = announcer.check(); });
        wake.fire();
        QObject::disconnect(c);
        return found;
    }

    TempDir dir;
    QString ini = dir.file(QStringLiteral("tivoket.INI"));
    SettingsFile settings{ini};
    Schedule schedule;
    SteppedClock clock;
    FakeWakeTimer wake;
    Announcer announcer{schedule, settings, clock, wake};
};

TEST_F(AnnouncerTest, ADueRowGivesItsTwoLines) {
    row(Tue, 1, {"PM", "8", "00", "ニュース", "８"});
    EXPECT_FALSE(checkAt(tue(19, 49, 59)));
    const std::optional<Announcement> a = checkAt(tue(19, 50, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->lines, (Reminder::Lines{QStringLiteral("ニュースの時間ですぅ！"),
                                         QStringLiteral("８チャンに急ぐですぅ！")}));
    EXPECT_TRUE(checkAt(tue(19, 50, 1))); // second 1 announces it again
    EXPECT_FALSE(checkAt(tue(19, 50, 2)));
}

// Each due row writes both lines: the last one's stand, an empty channel included.
TEST_F(AnnouncerTest, SeveralDueRowsLeaveTheLastRowsLines) {
    row(Tue, 2, {"PM", "8", "00", "ドラマ", "4"});
    row(SpecialList, 5, {"22", "PM", "8", "0", "特番", ""});
    const std::optional<Announcement> a = checkAt(tue(19, 50, 0));
    ASSERT_TRUE(a);
    ASSERT_EQ(a->rows.size(), 2u);
    EXPECT_EQ(a->rows[0].list, Tue);
    EXPECT_EQ(a->rows[1].list, SpecialList);
    EXPECT_EQ(a->lines, (Reminder::Lines{QStringLiteral("特番の時間ですぅ！"), QString()}));
}

// min is read afresh at every check: a change counts from the next check.
TEST_F(AnnouncerTest, AChangedAdvanceCountsFromTheNextCheck) {
    row(Tue, 1, {"PM", "8", "00", "ニュース", ""});
    EXPECT_TRUE(checkAt(tue(19, 50, 0)));
    writeMin("5");
    EXPECT_FALSE(checkAt(tue(19, 50, 1)));
    const std::optional<Announcement> a = checkAt(tue(19, 55, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->lines.channel, QString());
}

// What the check found comes with the options it read, for the sound and the notice.
TEST_F(AnnouncerTest, AnAnnouncementCarriesTheOptionsOfItsCheck) {
    row(Tue, 1, {"PM", "8", "00", "ニュース", ""});
    TempDir::writeBytes(ini, "[OPTION]\r\nmin=5\r\nWave=/snd/a.wav\r\nWavOnOff=0\r\nNotify=0\r\n");
    const std::optional<Announcement> a = checkAt(tue(19, 55, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->options.min, QByteArray("5"));
    EXPECT_EQ(a->options.wave, QByteArray("/snd/a.wav"));
    EXPECT_FALSE(a->options.wavOnOff);
    EXPECT_FALSE(a->options.notify);
}

// The look ahead: whether the next wake-up, when it begins a minute, has a row to announce.
TEST_F(AnnouncerTest, SaysWhenTheNextWakeUpHasARowDue) {
    row(Tue, 1, {"PM", "8", "00", "ニュース", ""}); // announced at 19:50
    clock.current = tue(19, 49, 55);
    announcer.start();
    EXPECT_TRUE(announcer.dueAtNextWake());
    const struct {
        QDateTime at;
        bool due;
    } checks[] = {{tue(19, 48, 1), false}, {tue(19, 49, 0), false}, {tue(19, 49, 1), true},
                  {tue(19, 49, 30), true}, {tue(19, 50, 0), false}, {tue(19, 50, 1), false}};
    for (const auto& c : checks) {
        checkAt(c.at);
        EXPECT_EQ(announcer.dueAtNextWake(), c.due) << c.at.toString(Qt::ISODate).toStdString();
    }
}

QDateTime ms(const QDateTime& t, int msec) {
    return t.addMSecs(msec);
}

// The wake-ups: at once at the start, then seconds 0 and 1 of each minute of the clock, from
// the reading of each check.
TEST_F(AnnouncerTest, WakesAtSecondsZeroAndOneOfEachMinute) {
    clock.current = ms(tue(19, 49, 58), 300);
    announcer.start();
    EXPECT_EQ(wake.at(), clock.current)
        << "the first check at once, for a reminder that fell before the start";
    wokenAt(clock.current);
    EXPECT_EQ(wake.at(), tue(19, 50, 0));
    const struct {
        QDateTime checkedAt;
        QDateTime next;
    } steps[] = {
        {ms(tue(19, 50, 0), 2), tue(19, 50, 1)},
        {tue(19, 50, 1), tue(19, 51, 0)},
        {ms(tue(19, 50, 59), 999), tue(19, 51, 0)}, // a clock that reads a hair early
        {ms(tue(19, 51, 0), 900), tue(19, 51, 1)},  // a late wake-up in its second 0
        {tue(19, 51, 3), tue(19, 52, 0)},           // one that missed second 1
        {{QDate(2026, 12, 31), QTime(23, 59, 1)}, {QDate(2027, 1, 1), QTime(0, 0, 0)}},
    };
    for (const auto& step : steps) {
        wokenAt(step.checkedAt);
        EXPECT_EQ(wake.at(), step.next) << step.checkedAt.toString(Qt::ISODateWithMs).toStdString();
    }
}

// The clock set (by hand, by NTP) or a resume from suspend wakes the timer before or long after
// its moment: the check at that reading announces what the jump skipped, as far back as the
// advance, and asks for the moment that is now the next one.
TEST_F(AnnouncerTest, AClockSetOrAResumeIsCheckedAtOnceAndTheWakeUpFollowsTheClock) {
    row(Tue, 1, {"PM", "8", "00", "ニュース", ""}); // announced at 19:50
    const struct {
        const char* what;
        QDateTime before;
        QDateTime after;
        bool announced;
        QDateTime next;
    } cases[] = {
        {"set forward over the moment", tue(19, 49, 30), tue(19, 55, 10), true, tue(19, 56, 0)},
        {"set forward past the programme", tue(19, 49, 30), tue(20, 0, 10), false, tue(20, 1, 0)},
        {"set back", tue(19, 50, 30), tue(19, 40, 10), false, tue(19, 41, 0)},
        {"resumed after the moment", tue(19, 44, 20), tue(19, 52, 30), true, tue(19, 53, 0)},
        {"resumed before it", tue(19, 30, 0), tue(19, 49, 59), false, tue(19, 50, 0)},
    };
    for (const auto& c : cases) {
        Announcer fresh(schedule, settings, clock, wake);
        clock.current = c.before;
        fresh.start();
        fresh.check();
        clock.current = c.after;
        std::optional<Announcement> found;
        const auto conn = QObject::connect(&wake, &WakeTimer::woke, [&] { found = fresh.check(); });
        wake.fire();
        QObject::disconnect(conn);
        EXPECT_EQ(found.has_value(), c.announced) << c.what;
        EXPECT_EQ(wake.at(), c.next) << c.what;
    }
}

} // namespace
