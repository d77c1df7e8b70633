// The announcer: what one check at a clock reading hands to the popup.
#include "reminder/Announcer.h"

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

    TempDir dir;
    QString ini = dir.file(QStringLiteral("tivoket.INI"));
    SettingsFile settings{ini};
    Schedule schedule;
    SteppedClock clock;
    Announcer announcer{schedule, settings, clock};
};

TEST_F(AnnouncerTest, ADueRowGivesItsTwoLines) {
    row(Tue, 1, {"PM", "8", "00", "ニュース", "８"});
    EXPECT_FALSE(checkAt(tue(19, 49, 59)));
    const std::optional<Announcement> a = checkAt(tue(19, 50, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->lines, (Reminder::Lines{QStringLiteral("ニュースの時間ですぅ！"), QStringLiteral("８チャンに急ぐですぅ！")}));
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

} // namespace
