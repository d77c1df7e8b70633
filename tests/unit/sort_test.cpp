// The sort keys and the sort of one list: order by kind, empty rows last, whole rows moving.
#include "platform/Cp932.h"
#include "schedule/ScheduleList.h"
#include "schedule/Sort.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<const char*>; // UTF-8 cells, column 0 first; missing cells stay empty

// The first entry goes to grid row 1, because row 0 is the header. Cells left out at the end of a
// short entry are not touched, so on a new list they stay empty.
void fill(ScheduleList& list, const std::vector<Row>& rows) {
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[r].size()); ++c)
            list.setCell(r + 1, c, Cp932::fromUtf8Literal(rows[r][c]));
}

// Takes the raw bytes, not the displayed text, so comparing two rows also notices a cell that was
// rewritten to look the same.
std::vector<QByteArray> rowCells(const ScheduleList& list, int row) {
    std::vector<QByteArray> cells;
    for (int c = 0; c < list.columns(); ++c)
        cells.push_back(list.cell(row, c));
    return cells;
}

struct KeyCase {
    // Becomes part of the test's name through the generator below, and googletest accepts just
    // letters, digits and underscores there, so no blanks.
    const char* name;
    ListNo list;
    Row cells;
    const char* key;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class SortKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(SortKeyTest, KeyOfRow) {
    const KeyCase& c = GetParam();
    // The list number alone picks the kind, and with it which columns the cells of the case fall
    // into.
    ScheduleList list(c.list);
    fill(list, {c.cells});
    EXPECT_EQ(sortKey(list, 1), QString::fromUtf8(c.key));
}

// The key is A/P, hour and minute, with one-digit numbers padded to two: "AM", "9", "05" gives
// "AM0905". A special list puts the day in front, "05PM0100", and the everyday list leaves out its
// two range columns. Text that is no number goes in unchanged. A row with nothing in the key's
// columns gets a key that sorts last, even if it has a title: "ＺＺ", or "99" in the special list,
// whose keys begin with the day and so end at 31.
INSTANTIATE_TEST_SUITE_P(
    Keys, SortKeyTest,
    testing::Values(KeyCase{"WeeklyShortHour", 1, {"AM", "9", "05", "ニュース"}, "AM0905"},
                    KeyCase{"WeeklyTwoDigits", 2, {"PM", "11", "30"}, "PM1130"},
                    KeyCase{"SpecialDayFirst", SpecialList, {"5", "PM", "1", "00"}, "05PM0100"},
                    KeyCase{"ZeroGetsLeadingZero", 3, {"AM", "0", "0"}, "AM0000"},
                    KeyCase{"EverydayIgnoresRange", EverydayList, {"日", "土", "AM", "9", "05"}, "AM0905"},
                    KeyCase{"NonNumbersStayAsTheyAre", 4, {"pm", "x", "12"}, "pmx12"},
                    KeyCase{"WeeklyEmpty", 5, {}, "ＺＺ"},
                    KeyCase{"TitleAndChannelOnlyCountAsEmpty", 6, {"", "", "", "タイトル", "ＮＨＫ"}, "ＺＺ"},
                    KeyCase{"SpecialEmpty", SpecialList, {"", "", "", "", "タイトル"}, "99"},
                    KeyCase{"EverydayRangeOnlyCountsAsEmpty", EverydayList, {"月", "金"}, "ＺＺ"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

struct SortCase {
    const char* name;
    ListNo list;
    std::vector<Row> rows;     // rows 1.. in their order before the sort
    std::vector<int> expected; // the old row number of each row after the sort, rows 1..10
};

void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

// Every case under several collations: the editor's keys must sort alike in any locale.
class SortGridTest : public testing::TestWithParam<std::tuple<SortCase, const char*>> {};

TEST_P(SortGridTest, RowsComeOutInKeyOrder) {
    // The expected order is the same whichever locale is paired with the case.
    const auto& [c, localeName] = GetParam();
    ScheduleList list(c.list);
    list.writeHeader();
    fill(list, c.rows);
    // A copy of all eleven rows, header included, so that an index into it is the grid row number.
    std::vector<std::vector<QByteArray>> before;
    for (int r = 0; r < GridRows; ++r)
        before.push_back(rowCells(list, r));

    SortGrid(list, QLocale(QString::fromLatin1(localeName)));

    EXPECT_EQ(rowCells(list, 0), before[0]) << "header row";
    // Fatal, because the loop reads expected[r - 1] up to row 10, and a case with fewer entries
    // would be read past its end.
    ASSERT_EQ(c.expected.size(), size_t(DataRows));
    for (int r = 1; r <= DataRows; ++r)
        EXPECT_EQ(rowCells(list, r), before[c.expected[r - 1]]) << "row " << r;
}

// Rows with equal keys keep their order: "7" and "07" both give "AM0907", so old rows 1 and 2
// follow row 3 unswapped, and empty rows stay in sequence at the end. Hour 0 puts midnight before
// AM 1:00 and noon before the other PM hours. In the case test plain byte order would put "AM1100"
// ahead of "am0900"; the expected order has am 9:00 first.
const std::vector<SortCase> sortCases = {
    {"MorningBeforeAfternoon",
     1,
     {{"PM", "1", "00", "C", "1ch"}, {"AM", "11", "30", "B", "2ch"}, {"AM", "9", "05", "A", "3ch"}},
     {3, 2, 1, 4, 5, 6, 7, 8, 9, 10}},
    {"EmptyAndTitleOnlyRowsLast",
     2,
     {{"", "", "", "only a title"},
      {},
      {"", "", "", "", "ch only"},
      {"PM", "11", "59", "late"},
      {"AM", "0", "00", "early"}},
     {5, 4, 1, 2, 3, 6, 7, 8, 9, 10}},
    {"TenEmptyRowsStay", 3, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"MidnightFirstNoonAfterEleven",
     4,
     {{"AM", "1", "00", "b"}, {"PM", "0", "00", "d"}, {"AM", "11", "00", "c"}, {"AM", "0", "00", "a"}},
     {4, 1, 3, 2, 5, 6, 7, 8, 9, 10}},
    {"SevenAndZeroSevenAlike",
     5,
     {{"AM", "9", "7", "x"}, {"AM", "9", "07", "y"}, {"AM", "9", "6", "z"}, {"AM", "9", "8", "w"}},
     {3, 1, 2, 4, 5, 6, 7, 8, 9, 10}},
    {"CaseDoesNotMatter",
     6,
     {{"pm", "1", "00", "c"}, {"AM", "11", "00", "b"}, {"am", "9", "00", "a"}},
     {3, 2, 1, 4, 5, 6, 7, 8, 9, 10}},
    {"SpecialByDayThenTime",
     SpecialList,
     {{"15", "AM", "9", "00", "c"},
      {"", "", "", "", "empty"},
      {"5", "PM", "1", "00", "b"},
      {"31", "PM", "11", "00", "d"},
      {"5", "AM", "11", "00", "a"}},
     {5, 3, 1, 4, 2, 6, 7, 8, 9, 10}},
    {"EverydayByTimeAlone",
     EverydayList,
     {{"日", "土", "PM", "1", "00", "c"},
      {"月", "金", "AM", "9", "00", "a"},
      {"日", "金", "AM", "10", "00", "b"}},
     {2, 3, 1, 4, 5, 6, 7, 8, 9, 10}},
};

// Each of the eight cases runs under each of the three locales, 24 tests in all.
INSTANTIATE_TEST_SUITE_P(Lists, SortGridTest,
                         testing::Combine(testing::ValuesIn(sortCases),
                                          testing::Values("C", "ja_JP", "en_US")),
                         [](const testing::TestParamInfo<std::tuple<SortCase, const char*>>& info) {
                             // Case and locale together keep the names unique, as in
                             // "TenEmptyRowsStay_ja_JP".
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

TEST(SortGrid, SystemLocaleOrderAndCellsKeepTheirBytes) {
    ScheduleList list(1);
    // Moving a row never rewrites a cell: "7" stays "7", a byte that is not CP932 stays.
    fill(list, {{"PM", "1", "7", "b"}, {"AM", "10", "07", "a"}});
    // Replaces the title "b" of the PM row. The length 8 counts the two leading bytes and the six
    // of " title".
    list.setCell(1, 3, QByteArray("\x81\xff title", 8));

    // Without a locale argument, unlike the grid test. The keys are "PM0107" and "AM1007", so the
    // two rows change places.
    SortGrid(list);

    EXPECT_EQ(list.cell(1, 1), QByteArray("10"));
    EXPECT_EQ(list.cell(1, 2), QByteArray("07"));
    // The padding to "07" belongs to the key alone; the cell that moved down with its row still
    // has one digit.
    EXPECT_EQ(list.cell(2, 2), QByteArray("7"));
    EXPECT_EQ(list.cell(2, 3), QByteArray("\x81\xff title", 8));
}

} // namespace
