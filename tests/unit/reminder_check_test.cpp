// The reminder check against a real settings file and schedule: which rows are due when.
#include "reminder/ReminderCheck.h"

#include "TempDir.h"
#include "TestText.h"
#include "platform/SystemClock.h"
#include "schedule/ScheduleList.h"
#include "schedule/SettingsFile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <ctime>
#include <map>
#include <ostream>
#include <utility>

namespace Reminder {
// Readable failures instead of raw bytes.
void PrintTo(const DueRow& r, std::ostream* os) {
    *os << "{list " << r.list << " row " << r.row << " ti \"" << r.title.toStdString() << "\" ch \""
        << r.channel.toStdString() << "\"}";
}
} // namespace Reminder

namespace {

constexpr ListNo Sun = 1, Tue = 3, Wed = 4, Sat = 7;

struct Row {
    ListNo list;
    int row;
    std::map<Field, const char*> cells; // UTF-8
};

Row weekly(ListNo list, int row, const char* ap, const char* hh, const char* mm, const char* ti,
           const char* ch = "") {
    return {list, row, {{Field::ap, ap}, {Field::hh, hh}, {Field::mm, mm}, {Field::ti, ti}, {Field::ch, ch}}};
}
Row special(int row, const char* da, const char* ap, const char* hh, const char* mm, const char* ti,
            const char* ch = "") {
    Row r = weekly(SpecialList, row, ap, hh, mm, ti, ch);
    r.cells[Field::da] = da;
    return r;
}
Row everyday(int row, const char* fr, const char* en, const char* ap, const char* hh, const char* mm,
             const char* ti, const char* ch = "") {
    Row r = weekly(EverydayList, row, ap, hh, mm, ti, ch);
    r.cells[Field::fr] = fr;
    r.cells[Field::en] = en;
    return r;
}

QDateTime at(int y, int mo, int d, int h, int mi, int s) {
    return {QDate(y, mo, d), QTime(h, mi, s)};
}
// Tuesday 22 December 2026.
QDateTime tue(int h, int mi, int s) {
    return at(2026, 12, 22, h, mi, s);
}

struct Tick {
    QDateTime now;
    std::vector<std::pair<ListNo, int>> due; // in the order expected
};

constexpr const char* NoFile = nullptr;
constexpr const char* Min10 = "[OPTION]\r\nmin=10\r\n";

struct Case {
    const char* name;
    const char* ini; // the settings file's content, NoFile for none
    std::vector<Row> rows;
    std::vector<Tick> ticks; // given to one check, in order
};

// Rows for an advance of 10, 30, 0 and -5 minutes at 19:50, and -5 at 19:02.
std::vector<Row> advanceRows() {
    return {weekly(Tue, 1, "PM", "8", "00", "10"),          weekly(Tue, 2, "PM", "8", "20", "30"),
            weekly(Tue, 3, "PM", "7", "50", "0"),           weekly(Tue, 4, "PM", "7", "45", "-5"),
            weekly(Tue, 5, "PM", "6", "57", "-5 borrowed"), weekly(Tue, 6, "PM", "7", "-3", "-5 raw")};
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"PmRowFiresAtSecondsZeroAndOneOnly",
         Min10,
         {weekly(Tue, 1, "PM", "8", "00", "ニュース", "8"), weekly(Tue, 2, "PM", "8", "0", "天気")},
         {{tue(19, 50, 0), {{Tue, 1}, {Tue, 2}}},
          {tue(19, 50, 1), {{Tue, 1}, {Tue, 2}}},
          {tue(19, 50, 2), {}}}},
        {"CarryPastNoonKeepsTheDay",
         Min10,
         {weekly(Tue, 1, "PM", "12", "05", "a"), weekly(Tue, 2, "PM", "0", "5", "b"),
          weekly(Tue, 3, "AM", "0", "05", "morning"), weekly(Wed, 1, "PM", "0", "05", "wednesday"),
          special(1, "22", "PM", "12", "5", "special")},
         {{tue(11, 55, 0), {{Tue, 1}, {Tue, 2}, {SpecialList, 1}}}}},
        {"CarryPastMidnightOnTheLastDayOfAMonth",
         Min10,
         {weekly(Sun, 1, "AM", "0", "05", "sun0"), weekly(Sun, 2, "AM", "12", "05", "sun12"),
          weekly(Sat, 1, "AM", "0", "05", "saturday"), special(1, "1", "AM", "0", "05", "first"),
          special(2, "32", "AM", "0", "05", "day32")},
         {{at(2026, 10, 31, 23, 55, 1), {{Sun, 1}, {Sun, 2}, {SpecialList, 1}}}}},
        {"FebruaryEveryFourthYearIsLong",
         Min10,
         {special(1, "29", "AM", "0", "02", "29th"), special(2, "1", "AM", "0", "02", "1st")},
         {{at(2028, 2, 28, 23, 52, 0), {{SpecialList, 1}}},
          {at(2027, 2, 28, 23, 52, 0), {{SpecialList, 2}}},
          {at(2100, 2, 28, 23, 52, 0), {{SpecialList, 1}}},
          {at(2028, 2, 29, 23, 52, 0), {{SpecialList, 2}}}}},
        {"ThirtyAndThirtyOneDayMonths",
         Min10,
         {special(1, "1", "AM", "0", "05", "1st"), special(2, "31", "AM", "0", "05", "31st")},
         {{at(2026, 4, 30, 23, 55, 0), {{SpecialList, 1}}},
          {at(2026, 5, 30, 23, 55, 0), {{SpecialList, 2}}}}},

        // The advance.
        {"AdvanceAbove30IsTen", "[OPTION]\r\nmin=45\r\n", advanceRows(), {{tue(19, 50, 0), {{Tue, 1}}}}},
        {"AdvanceNotANumberIsTen", "[OPTION]\r\nmin=1O\r\n", advanceRows(), {{tue(19, 50, 0), {{Tue, 1}}}}},
        {"AdvanceEmptyIsTen", "[OPTION]\r\nmin=\r\n", advanceRows(), {{tue(19, 50, 0), {{Tue, 1}}}}},
        {"AdvanceMissingKeyIsTen",
         "[OPTION]\r\nWave=a.wav\r\n",
         advanceRows(),
         {{tue(19, 50, 0), {{Tue, 1}}}}},
        {"AdvanceNoFileIsTen", NoFile, advanceRows(), {{tue(19, 50, 0), {{Tue, 1}}}}},
        {"Advance30", "[OPTION]\r\nmin=30\r\n", advanceRows(), {{tue(19, 50, 0), {{Tue, 2}}}}},
        {"Advance0FiresAtTheStart", "[OPTION]\r\nmin=0\r\n", advanceRows(), {{tue(19, 50, 0), {{Tue, 3}}}}},
        {"NegativeAdvanceIsAddedWithoutBorrow",
         "[OPTION]\r\nmin= -5\r\n",
         advanceRows(),
         {{tue(19, 50, 0), {{Tue, 4}}}, {tue(19, 2, 0), {{Tue, 6}}}}},

        {"EmptyTitleNeverFires",
         Min10,
         {weekly(Tue, 1, "PM", "8", "00", ""), special(1, "22", "PM", "8", "00", ""),
          everyday(1, "日", "土", "PM", "8", "00", "", "ch")},
         {{tue(19, 50, 0), {}}}},
        {"EverydayRanges",
         Min10,
         {everyday(1, "月", "金", "PM", "8", "00", "weekdays"),
          everyday(2, "日", "土", "PM", "8", "00", "daily"),
          everyday(3, "火", "土", "PM", "8", "00", "unknown from"),
          everyday(4, "日", "", "PM", "8", "00", "no end")},
         {{at(2026, 12, 20, 19, 50, 0), {{EverydayList, 2}}},
          {at(2026, 12, 21, 19, 50, 0), {{EverydayList, 1}, {EverydayList, 2}}},
          {at(2026, 12, 25, 19, 50, 0), {{EverydayList, 1}, {EverydayList, 2}}},
          {at(2026, 12, 26, 19, 50, 0), {{EverydayList, 2}}}}},
        {"SpecialDaysThatNeverMatch",
         Min10,
         {special(1, "0", "PM", "8", "00", "zero"), special(2, "", "PM", "8", "00", "empty"),
          special(3, "32", "PM", "8", "00", "32"), special(4, " 22", "PM", "8", "00", "leading blank"),
          special(5, "22 ", "PM", "8", "00", "trailing blank")},
         {{tue(19, 50, 0), {{SpecialList, 4}}}}},
        {"FieldsThatDoNotReadNeverFire",
         Min10,
         {weekly(Tue, 1, "PM", "13", "00", "hh13"), weekly(Tue, 2, "PM", "8", "60", "mm60"),
          weekly(Tue, 3, "pm", "8", "00", "small pm"), weekly(Tue, 4, "PM", "08", "00", "08"),
          weekly(Tue, 5, "PM", "", "00", "no hour"), weekly(Tue, 6, "PM", "8", "", "no minute")},
         {{tue(19, 50, 0), {{Tue, 4}}}}},
        {"DueRowsComeInPassOrder",
         Min10,
         {special(2, "22", "PM", "8", "00", "special", ""), weekly(Tue, 7, "PM", "8", "00", "later row", "4"),
          weekly(Tue, 2, "PM", "8", "00", "weekday", "8"),
          everyday(5, "日", "土", "PM", "8", "00", "daily", "1")},
         {{tue(19, 50, 0), {{EverydayList, 5}, {Tue, 2}, {Tue, 7}, {SpecialList, 2}}}}},

        // Late ticks.
        {"LateTickCoversSkippedSecondsZeroAndOne",
         Min10,
         {weekly(Tue, 1, "PM", "8", "00", "news")},
         {{tue(19, 49, 59), {}}, {tue(19, 50, 2), {{Tue, 1}}}, {tue(19, 50, 3), {}}}},
        {"SkippedSecondZeroAndDueSecondOneAnnounceOnce",
         Min10,
         {weekly(Tue, 1, "PM", "8", "00", "news")},
         {{tue(19, 49, 59), {}}, {tue(19, 50, 1), {{Tue, 1}}}, {tue(19, 50, 4), {}}}},
        {"PunctualAnnouncementIsNotRepeatedByACatchUp",
         Min10,
         {weekly(Tue, 1, "PM", "8", "00", "news")},
         {{tue(19, 50, 0), {{Tue, 1}}}, {tue(19, 50, 3), {}}, {tue(19, 51, 30), {}}}},
        {"StallLongerThanTheAdvanceOnlyCoversTheAdvance",
         Min10,
         {weekly(Tue, 1, "PM", "7", "50", "began"), weekly(Tue, 2, "PM", "7", "51", "in a minute"),
          weekly(Tue, 3, "PM", "7", "55", "soon"), weekly(Tue, 4, "PM", "8", "00", "later")},
         {{tue(19, 35, 0), {}}, {tue(19, 50, 30), {{Tue, 2}, {Tue, 3}, {Tue, 4}}}, {tue(19, 50, 31), {}}}},
        {"LateReminderStillComesBeforeTheStart",
         Min10,
         {weekly(Tue, 1, "PM", "7", "50", "at 19:50")},
         {{tue(19, 35, 0), {}}, {tue(19, 49, 59), {{Tue, 1}}}}},
        {"NoLateReminderOnceTheProgrammeStarts",
         Min10,
         {weekly(Tue, 1, "PM", "7", "50", "at 19:50")},
         {{tue(19, 35, 0), {}}, {tue(19, 50, 0), {}}}},
        {"AdvanceZeroStillCoversOneMinute",
         "[OPTION]\r\nmin=0\r\n",
         {weekly(Tue, 1, "PM", "8", "00", "news")},
         {{tue(19, 59, 30), {}}, {tue(20, 0, 45), {{Tue, 1}}}}},
        {"AdvanceZeroDoesNotReachBackFurther",
         "[OPTION]\r\nmin=0\r\n",
         {weekly(Tue, 1, "PM", "8", "00", "news")},
         {{tue(19, 58, 0), {}}, {tue(20, 1, 5), {}}}},
        {"BackwardsClockChecksOnlyTheCurrentSecond",
         Min10,
         {weekly(Tue, 1, "PM", "8", "00", "news")},
         {{tue(19, 50, 30), {}}, {tue(19, 50, 1), {{Tue, 1}}}, {tue(19, 49, 30), {}}}},
        {"AfterTheClockIsSetBackAMinuteCanBeAnnouncedAgain",
         Min10,
         {weekly(Tue, 1, "PM", "8", "00", "news")},
         {{tue(19, 50, 0), {{Tue, 1}}},
          {tue(19, 51, 0), {}},
          {tue(19, 49, 58), {}},
          {tue(19, 50, 3), {{Tue, 1}}}}},
    };
    return all;
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ReminderCheckCases : public ::testing::TestWithParam<Case> {};

TEST_P(ReminderCheckCases, DueRows) {
    const Case& c = GetParam();
    TempDir dir;
    const QString ini = dir.file(QStringLiteral("tivoket.INI"));
    if (c.ini)
        TempDir::writeBytes(ini, QByteArray(c.ini));
    const SettingsFile settings(ini);

    Schedule schedule;
    std::map<std::pair<ListNo, int>, Reminder::DueRow> byRow;
    for (const Row& r : c.rows) {
        ScheduleList& list = schedule.list(r.list);
        for (const auto& [field, text] : r.cells)
            list.setCell(r.row, columnOf(list.kind(), field).value(), sjis(text));
        byRow[{r.list, r.row}] = {r.list, r.row, sjis(r.cells.at(Field::ti)), sjis(r.cells.at(Field::ch))};
    }

    ReminderCheck check;
    for (const Tick& t : c.ticks) {
        std::vector<Reminder::DueRow> expected;
        for (const auto& key : t.due)
            expected.push_back(byRow.at(key));
        EXPECT_EQ(check.tick(schedule, settings, t.now), expected)
            << t.now.toString(Qt::ISODate).toStdString();
    }
}

// The tick takes the epoch seconds and the local time from one reading of the system clock,
// without converting back; both must name the same instant and its local date and time, in
// zones with summer time and odd offsets, before and after the zone is taken as fixed (no
// tzset() per reading), and pinned to /etc/localtime.
TEST(SystemClockReading, TheSecondsAndTheLocalTimeAreOneInstant) {
    const QByteArray zone = qgetenv("TZ");
    const auto check = [](const char* tz) {
        const Clock::Reading r = SystemClock().read();
        const QDateTime local = QDateTime::fromSecsSinceEpoch(r.secsSinceEpoch, Qt::LocalTime);
        EXPECT_EQ(r.date, local.date()) << tz;
        EXPECT_EQ(r.time.addMSecs(-r.time.msec()), local.time()) << tz;
        EXPECT_LE(qAbs(local.secsTo(QDateTime::currentDateTime())), 1) << tz;
    };
    const auto eachZone = [&check] {
        for (const char* tz : {"Asia/Tokyo", "Europe/Berlin", "America/St_Johns"}) {
            qputenv("TZ", tz);
            ::tzset();
            check(tz);
        }
    };
    eachZone();
    SystemClock::pinLocalZone(); // TZ is set: taken as the zone, without a tzset() per reading
    eachZone();
    qunsetenv("TZ");
    SystemClock::pinLocalZone();
    check("/etc/localtime");
    qputenv("TZ", zone);
    ::tzset();
}

INSTANTIATE_TEST_SUITE_P(Table, ReminderCheckCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
