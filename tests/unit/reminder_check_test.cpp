// The reminder check against a real settings file and schedule: which rows are due when.
#include "reminder/ReminderCheck.h"

#include "TempDir.h"
#include "TestText.h"
#include "platform/SystemClock.h"
#include "schedule/ScheduleList.h"
#include "schedule/SettingsFile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>

namespace Reminder {
// Readable failures instead of raw bytes.
void PrintTo(const DueRow& r, std::ostream* os) {
    *os << "{list " << r.list << " row " << r.row << " ti \"" << r.title.toStdString() << "\" ch \""
        << r.channel.toStdString() << "\"}";
}
} // namespace Reminder

namespace {

// The weekday lists count from Sunday as 1, unlike QDate::dayOfWeek(), where Monday is 1 and
// Sunday is 7.
constexpr ListNo Sun = 1, Tue = 3, Wed = 4, Sat = 7;

// One schedule row to be written by fill(). Only the fields present in the map are written, and ti
// and ch must be among them, because fill() looks both up with at(), which throws for a missing
// key.
struct Row {
    ListNo list;
    int row;
    std::map<Field, const char*> cells; // UTF-8
};

Row weekly(ListNo list, int row, const char* ap, const char* hh, const char* mm, const char* ti,
           const char* ch = "") {
    // The channel is stored even when it is empty, so fill() finds the key in rows made without
    // one.
    return {list, row, {{Field::ap, ap}, {Field::hh, hh}, {Field::mm, mm}, {Field::ti, ti}, {Field::ch, ch}}};
}
Row special(int row, const char* da, const char* ap, const char* hh, const char* mm, const char* ti,
            const char* ch = "") {
    // Builds on weekly() for the shared fields and adds the day of the month as text, so that
    // cases can also give days that do not read, such as an empty one or "22 ".
    Row r = weekly(SpecialList, row, ap, hh, mm, ti, ch);
    r.cells[Field::da] = da;
    return r;
}
Row everyday(int row, const char* fr, const char* en, const char* ap, const char* hh, const char* mm,
             const char* ti, const char* ch = "") {
    // The two day names go in as given. The EverydayRanges case shows that the first one is not
    // free: a row from 火 to 土 is not due on a Friday, although Friday lies between them, while
    // rows starting at 月 or 日 are.
    Row r = weekly(EverydayList, row, ap, hh, mm, ti, ch);
    r.cells[Field::fr] = fr;
    r.cells[Field::en] = en;
    return r;
}

QDateTime at(int y, int mo, int d, int h, int mi, int s) {
    // A QDateTime made from a date and a time is in local time, so the wall-clock fields are the
    // same on each machine while the epoch seconds follow its zone.
    return {QDate(y, mo, d), QTime(h, mi, s)};
}
// Tuesday 22 December 2026.
QDateTime tue(int h, int mi, int s) {
    // The day serves two lists at once: rows of the Tue list, and Special rows whose day is "22".
    return at(2026, 12, 22, h, mi, s);
}

// One call of the check and the rows it must give. The rows are compared as a sequence, so a right
// set in the wrong order fails too.
struct Tick {
    QDateTime now;
    std::vector<std::pair<ListNo, int>> due; // in the order expected
};

// Null means that no file is written at all, which differs from a file without the key. Both have
// a case, and both must give an advance of 10.
constexpr const char* NoFile = nullptr;
// With this advance a programme at 20:00 is announced at 19:50, the moment most of the Tuesday
// cases use.
constexpr const char* Min10 = "[OPTION]\r\nmin=10\r\n";

// A table entry for ReminderCheckCases. All its ticks go to the same ReminderCheck, so what a
// later tick must give can depend on the earlier ones.
struct Case {
    const char* name;
    const char* ini; // the settings file's content, NoFile for none
    std::vector<Row> rows;
    std::vector<Tick> ticks; // given to one check, in order
    // The ticks are those of a program that has been running: a punctual tick one second
    // before the first comes first, its finds not looked at. true: the first tick is the first
    // of the run.
    bool fromStart = false;
};

// Rows for an advance of 10, 30, 0 and -5 minutes at 19:50, and -5 at 19:02.
std::vector<Row> advanceRows() {
    // Each title names the advance that makes its row due, so a wrong advance shows up as another
    // row. At 19:50 an advance of 10 reaches 20:00 (row 1), 30 reaches 20:20 (row 2), 0 stays at
    // 19:50 (row 3) and -5 gives 19:45 (row 4). At 19:02, -5 gives minute -3 with the hour still
    // 7, so row 6 with the text "-3" is due and row 5 at 18:57 is not.
    return {weekly(Tue, 1, "PM", "8", "00", "10"),          weekly(Tue, 2, "PM", "8", "20", "30"),
            weekly(Tue, 3, "PM", "7", "50", "0"),           weekly(Tue, 4, "PM", "7", "45", "-5"),
            weekly(Tue, 5, "PM", "6", "57", "-5 borrowed"), weekly(Tue, 6, "PM", "7", "-3", "-5 raw")};
}

// Some expected results follow the program's own rules and not the calendar or common sense. 28
// February 2100 at 23:52 plus 10 minutes leads to the 29th, as each fourth year counts as long. A
// Special day " 22" matches but "22 " does not, and the hour "08" reads while "13" with PM does
// not. Correcting such a row would change the rule it pins down.
const std::vector<Case>& cases() {
    // The late-tick rows rest on which minutes a tick looks back over. After a check at 19:35:00,
    // one at 19:50:30 with an advance of 10 covers the minutes 19:41 to 19:50, so the programme at
    // 19:51 is still announced and the one at 19:50, whose minute was 19:40, is not. An advance of
    // 0 still covers the current minute: 20:00:45 finds the 20:00 programme, 20:01:05 does not.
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

// Writes the rows into the schedule; gives each row as the check reports it when due.
std::map<std::pair<ListNo, int>, Reminder::DueRow> fill(Schedule& schedule, const std::vector<Row>& rows) {
    // Keyed by list and row so that tests can name due rows by these two numbers. If two rows
    // share a key, the later one replaces the earlier in this map, as its cells do in the
    // schedule.
    std::map<std::pair<ListNo, int>, Reminder::DueRow> byRow;
    for (const Row& r : rows) {
        ScheduleList& list = schedule.list(r.list);
        // The column is looked up for the kind of list being filled, so the same Row code serves
        // weekday, Special and Everyday lists.
        for (const auto& [field, text] : r.cells)
            list.setCell(r.row, columnOf(list.kind(), field).value(), sjis(text));
        // Title and channel go through the same sjis() conversion as the cells, so the expected
        // row holds the bytes that were written to the schedule and not the UTF-8 of the table.
        byRow[{r.list, r.row}] = {r.list, r.row, sjis(r.cells.at(Field::ti)), sjis(r.cells.at(Field::ch))};
    }
    return byRow;
}

// Gives the case name in GoogleTest's messages, which would otherwise show the bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ReminderCheckCases : public ::testing::TestWithParam<Case> {};

TEST_P(ReminderCheckCases, DueRows) {
    const Case& c = GetParam();
    TempDir dir;
    const QString ini = dir.file(QStringLiteral("tivoket.INI"));
    // For NoFile the path stays without a file, and the settings object below is still made for
    // it.
    if (c.ini)
        TempDir::writeBytes(ini, QByteArray(c.ini));
    const SettingsFile settings(ini);

    Schedule schedule;
    const std::map<std::pair<ListNo, int>, Reminder::DueRow> byRow = fill(schedule, c.rows);

    ReminderCheck check;
    // Without this tick the first one in the table would count as the start of a run and look back
    // over the whole advance. In BackwardsClockChecksOnlyTheCurrentSecond the first tick at
    // 19:50:30 would then announce the 20:00 programme. The tick at 19:50:29 takes that find, and
    // the result is dropped. The test for an empty list guards front(), which needs an element.
    if (!c.fromStart && !c.ticks.empty())
        check.tick(schedule, settings, c.ticks.front().now.addSecs(-1));
    for (const Tick& t : c.ticks) {
        std::vector<Reminder::DueRow> expected;
        // A due entry that names a row missing from the case makes at() throw, so a slip in the
        // table fails the test instead of passing unseen.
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
    // The argument is only a label for failure messages. The zone checked is whichever one the
    // process is using at the time of the call.
    const auto check = [](const char* tz) {
        const Clock::Reading r = SystemClock().read();
        const QDateTime local = QDateTime::fromSecsSinceEpoch(r.secsSinceEpoch, Qt::LocalTime);
        EXPECT_EQ(r.date, local.date()) << tz;
        // The reading carries milliseconds and the value made from whole epoch seconds does not,
        // so they are taken off before comparing.
        EXPECT_EQ(r.time.addMSecs(-r.time.msec()), local.time()) << tz;
        // The second may change between the clock's reading and this one, hence the tolerance of
        // one.
        EXPECT_LE(qAbs(local.secsTo(QDateTime::currentDateTime())), 1) << tz;
    };
    // Tokyo has no summer time, Berlin has it, and St John's lies half an hour off the whole
    // hours. tzset() makes the C library take up the new TZ before the reading.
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
    // TZ has to go before the second pinLocalZone(), which would otherwise take the variable as
    // the zone again.
    qunsetenv("TZ");
    SystemClock::pinLocalZone();
    check("/etc/localtime");
    qputenv("TZ", zone);
    ::tzset();
}

// The late reminder's rule by itself: which skipped seconds a check looks at.
TEST(LateSeconds, TheFirstCheckOfARunLooksBackOverTheAdvanceALaterOneOverWhatItSkipped) {
    const auto reading = [](const QDateTime& t) {
        return Clock::Reading{t.date(), t.time(), t.toSecsSinceEpoch()};
    };
    // Seconds 0 and 1 of each minute from `from` to `to` (both local, inclusive).
    const auto minutes = [](const QDateTime& from, const QDateTime& to) {
        std::vector<qint64> out;
        for (QDateTime m = from; m <= to; m = m.addSecs(60))
            out.insert(out.end(), {m.toSecsSinceEpoch(), m.toSecsSinceEpoch() + 1});
        return out;
    };
    const struct {
        const char* what;
        std::optional<QDateTime> previous;
        QDateTime now;
        int advance;
        std::vector<qint64> expected;
    } cases[] = {
        {"start at 19:55", std::nullopt, tue(19, 55, 0), 10, minutes(tue(19, 46, 0), tue(19, 54, 0))},
        {"start in a second 1", std::nullopt, tue(19, 50, 1), 10,
         [&] {
             std::vector<qint64> v = minutes(tue(19, 41, 0), tue(19, 49, 0));
             v.push_back(tue(19, 50, 0).toSecsSinceEpoch());
             return v;
         }()},
        {"start with an advance of 30", std::nullopt, tue(19, 30, 30), 30,
         minutes(tue(19, 1, 0), tue(19, 30, 0))},
        {"start with an advance of 0: this minute only", std::nullopt, tue(20, 0, 30), 0,
         minutes(tue(20, 0, 0), tue(20, 0, 0))},
        {"start at second 0 with an advance of 0", std::nullopt, tue(20, 0, 0), 0, {}},
        {"start across midnight", std::nullopt, at(2026, 12, 27, 0, 2, 0), 10,
         minutes(at(2026, 12, 26, 23, 53, 0), at(2026, 12, 27, 0, 1, 0))},
        {"punctual", tue(19, 54, 59), tue(19, 55, 0), 10, {}},
        {"set back", tue(19, 55, 1), tue(19, 55, 0), 10, {}},
        {"resumed: from the previous check on", tue(19, 44, 20), tue(19, 52, 30), 10,
         minutes(tue(19, 45, 0), tue(19, 52, 0))},
        {"set forward far: the advance back", tue(10, 0, 0), tue(19, 55, 0), 10,
         minutes(tue(19, 46, 0), tue(19, 54, 0))},
        {"a stall over a second 0", tue(19, 49, 59), tue(19, 50, 3), 10,
         minutes(tue(19, 50, 0), tue(19, 50, 0))},
        {"a stall between second 0 and 1",
         tue(19, 50, 0),
         tue(19, 50, 2),
         10,
         {tue(19, 50, 1).toSecsSinceEpoch()}},
    };
    for (const auto& c : cases) {
        const std::optional<qint64> previous =
            c.previous ? std::optional<qint64>(c.previous->toSecsSinceEpoch()) : std::nullopt;
        EXPECT_EQ(Reminder::lateSeconds(previous, reading(c.now), c.advance), c.expected) << c.what;
    }
}

// The first check of a run announces, at once and once, a programme whose reminder fell within
// the last advance before the start and that has not started yet.
struct StartCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    const char* ini;
    std::vector<Row> rows;
    QDateTime start;
    // What the very first tick must give, in order, after neighbouring repeats are merged.
    std::vector<std::pair<ListNo, int>> due;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class CatchUpAtStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(CatchUpAtStart, AnnouncesOnceWhatHasNotStarted) {
    const StartCase& c = GetParam();
    TempDir dir;
    const QString ini = dir.file(QStringLiteral("tivoket.INI"));
    TempDir::writeBytes(ini, QByteArray(c.ini));
    const SettingsFile settings(ini);
    Schedule schedule;
    const auto byRow = fill(schedule, c.rows);
    std::vector<Reminder::DueRow> expected;
    for (const auto& key : c.due)
        expected.push_back(byRow.at(key));

    ReminderCheck check;
    // No tick comes before this one, unlike in DueRows: being the first call on a new
    // ReminderCheck is what makes it look back over the whole advance.
    std::vector<Reminder::DueRow> found = check.tick(schedule, settings, c.start);
    // A start in the announcing minute's second 0 or 1 also finds it in its own second.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    EXPECT_EQ(found, expected);
    // Then the program runs on, punctually, until the programmes found have started: none of
    // them is announced again (but in the second 1 after a start in their second 0).
    for (int s = 1; s <= 31 * 60; ++s) {
        // The 31 minutes exceed the longest advance used, 30, so each programme found at the start
        // has begun before the run ends.
        const QDateTime t = c.start.addSecs(s);
        for (const Reminder::DueRow& r : check.tick(schedule, settings, t)) {
            // Only the rows found at the start are watched. Others may fall due during the run:
            // after a start at 19:55 the 20:30 programme is rightly announced at 20:20.
            const bool again = std::find(expected.begin(), expected.end(), r) != expected.end();
            // Seconds 0 and 1 of the announcing minute both report a due row. A start at 19:50:00
            // therefore sees the same row once more at 19:50:01, which is no repeat by the
            // catch-up.
            EXPECT_FALSE(again && !(s == 1 && c.start.time().second() == 0))
                << r.title.toStdString() << " announced again at " << t.toString(Qt::ISODate).toStdString();
        }
    }
}

// A Tuesday 20:00 programme (announced at 19:50 with the advance of 10), and one at 20:30.
std::vector<Row> eightPm() {
    // The second row tells a longer look back from a shifted one. With an advance of 30 and a
    // start at 20:00:30, the 20:00 programme is already running, while the one at 20:30 had its
    // moment at 20:00 and must be found.
    return {weekly(Tue, 1, "PM", "8", "00", "ドラマ", "NHK"), weekly(Tue, 2, "PM", "8", "30", "later")};
}
// Programmes at 00:05 of Sunday, a Saturday list row at the same time, and Special rows at
// 00:05 of the 1st, the 31st and the 29th.
std::vector<Row> fiveAfterMidnight() {
    // All rows share one time, so the rows found show which date the check arrived at after
    // midnight. The hours "0" and "12" with AM both mean the hour after midnight, and the two
    // weekday rows use one form each.
    return {weekly(Sun, 1, "AM", "0", "05", "sunday"), weekly(Sat, 1, "AM", "12", "05", "saturday"),
            special(1, "1", "AM", "0", "05", "first"), special(2, "31", "AM", "0", "05", "31st"),
            special(3, "29", "AM", "0", "05", "29th")};
}

const std::vector<StartCase>& startCases() {
    static const std::vector<StartCase> all = {
        {"BeforeTheMomentNothing", Min10, eightPm(), tue(19, 49, 59), {}},
        {"AtTheMoment", Min10, eightPm(), tue(19, 50, 0), {{Tue, 1}}},
        {"InItsSecondOne", Min10, eightPm(), tue(19, 50, 1), {{Tue, 1}}},
        {"JustAfterIt", Min10, eightPm(), tue(19, 50, 2), {{Tue, 1}}},
        {"AtFiveToEight", Min10, eightPm(), tue(19, 55, 0), {{Tue, 1}}},
        {"TheLastSecondBeforeTheStart", Min10, eightPm(), tue(19, 59, 59), {{Tue, 1}}},
        {"AtTheStartItIsRunning", Min10, eightPm(), tue(20, 0, 0), {}},
        {"RunningForAWhile", Min10, eightPm(), tue(20, 5, 0), {}},
        {"LongerAdvanceReachesFurther", "[OPTION]\r\nmin=30\r\n", eightPm(), tue(19, 45, 0), {{Tue, 1}}},
        {"LongerAdvanceOnlyTheOneNotStarted",
         "[OPTION]\r\nmin=30\r\n",
         eightPm(),
         tue(20, 0, 30),
         {{Tue, 2}}},
        {"AdvanceZeroWithinTheStartMinute", "[OPTION]\r\nmin=0\r\n", eightPm(), tue(20, 0, 40), {{Tue, 1}}},
        {"AdvanceZeroAMinuteLate", "[OPTION]\r\nmin=0\r\n", eightPm(), tue(20, 1, 0), {}},
        // Saturday 26 December 2026 before midnight: the Sunday list, not Saturday's.
        {"BeforeMidnightTheNextDaysList",
         Min10,
         fiveAfterMidnight(),
         at(2026, 12, 26, 23, 58, 0),
         {{Sun, 1}}},
        {"AfterMidnightTheSameRow", Min10, fiveAfterMidnight(), at(2026, 12, 27, 0, 4, 59), {{Sun, 1}}},
        {"AfterMidnightAtTheStartNothing", Min10, fiveAfterMidnight(), at(2026, 12, 27, 0, 5, 0), {}},
        // Thursday 31 December 2026: the Special row of the 1st.
        {"EndOfTheYear", Min10, fiveAfterMidnight(), at(2026, 12, 31, 23, 57, 30), {{SpecialList, 1}}},
        // Friday 30 April 2027: the Saturday list and the 1st; Sunday 30 May 2027: the 31st.
        {"EndOfAThirtyDayMonth",
         Min10,
         fiveAfterMidnight(),
         at(2027, 4, 30, 23, 56, 0),
         {{Sat, 1}, {SpecialList, 1}}},
        {"ThirtiethOfAThirtyOneDayMonth",
         Min10,
         fiveAfterMidnight(),
         at(2027, 5, 30, 23, 56, 0),
         {{SpecialList, 2}}},
        // Monday 28 February 2028 (a leap year): the 29th.
        {"EndOfALeapFebruary", Min10, fiveAfterMidnight(), at(2028, 2, 28, 23, 59, 0), {{SpecialList, 3}}},
    };
    return all;
}

// Summer time in New York: the clocks go from 02:00 to 03:00 on Sunday 8 March 2026 and from
// 02:00 back to 01:00 on Sunday 1 November 2026. The advance is counted in elapsed time across
// the change, so each programme is announced once, the advance before it starts.
TEST(SummerTime, EachProgrammeIsAnnouncedOnceTheAdvanceBeforeItStarts) {
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    ::tzset();
    const auto utc = [](int mo, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(2026, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    // A row of the Sunday list and the minute (UTC) it was announced in.
    const auto announced = [](int row, const QDateTime& minute) {
        return std::to_string(row) + " at " + minute.toString(QStringLiteral("MM-dd hh:mm")).toStdString();
    };
    const struct {
        const char* what;
        int advance;
        std::vector<Row> rows;
        QDateTime start; // the first check of the run; then one each second
        int minutes;     // how long the run lasts
        std::vector<std::string> expected;
    } cases[] = {
        {"started 01:59:50 EST, a programme at 03:00 EDT",
         1,
         {weekly(Sun, 1, "AM", "3", "00", "3:00")},
         utc(3, 8, 6, 59, 50),
         10,
         {announced(1, utc(3, 8, 6, 59))}},
        {"started 01:59:50 EST, a programme at 03:05 EDT",
         10,
         {weekly(Sun, 1, "AM", "3", "05", "3:05")},
         utc(3, 8, 6, 59, 50),
         20,
         {announced(1, utc(3, 8, 6, 59))}},
        {"running through the change in spring",
         10,
         {weekly(Sun, 1, "AM", "1", "55", "1:55"), weekly(Sun, 2, "AM", "3", "05", "3:05"),
          weekly(Sun, 3, "AM", "3", "10", "3:10"), weekly(Sun, 4, "AM", "3", "20", "3:20")},
         utc(3, 8, 6, 40),
         40,
         {announced(1, utc(3, 8, 6, 45)), announced(2, utc(3, 8, 6, 55)), announced(3, utc(3, 8, 7, 0)),
          announced(4, utc(3, 8, 7, 10))}},
        // The hour from 01:00 comes twice: its programmes are announced in the first.
        {"running through the change in autumn",
         10,
         {weekly(Sun, 1, "AM", "1", "05", "1:05"), weekly(Sun, 2, "AM", "1", "30", "1:30"),
          weekly(Sun, 3, "AM", "1", "55", "1:55"), weekly(Sun, 4, "AM", "2", "05", "2:05"),
          weekly(Sun, 5, "AM", "2", "15", "2:15")},
         utc(11, 1, 4, 40),
         160,
         {announced(1, utc(11, 1, 4, 55)), announced(2, utc(11, 1, 5, 20)), announced(3, utc(11, 1, 5, 45)),
          announced(4, utc(11, 1, 6, 55)), announced(5, utc(11, 1, 7, 5))}},
    };
    for (const auto& c : cases) {
        Schedule schedule;
        fill(schedule, c.rows);
        ReminderCheck check;
        std::set<std::string> found; // a row's seconds 0 and 1 count once
        for (int s = 0; s <= c.minutes * 60; ++s) {
            const QDateTime t = c.start.addSecs(s);
            const QDateTime local = t.toLocalTime();
            const QDateTime minute = t.addSecs(-t.time().second());
            for (const Reminder::DueRow& r :
                 check.tick(schedule, c.advance, {local.date(), local.time(), t.toSecsSinceEpoch()}))
                found.insert(announced(r.row, minute));
        }
        EXPECT_EQ(std::vector(found.begin(), found.end()), c.expected) << c.what;
    }
    qputenv("TZ", zone);
    ::tzset();
}

// The name function replaces GoogleTest's running numbers with the case names, so a single case
// can be picked with a filter and keeps its name when rows are inserted.
INSTANTIATE_TEST_SUITE_P(Table, CatchUpAtStart, ::testing::ValuesIn(startCases()),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Table, ReminderCheckCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
