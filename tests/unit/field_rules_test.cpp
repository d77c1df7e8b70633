// The row editor's field rules: box checks, the OK rule and the title.
#include "schedule/FieldRules.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Checks the row editor's pure rules without opening an editor. Two tables drive parameterized
// tests: one gives a field, a typed text and the verdict on that single box, the other gives a
// list, its filled fields and the verdict on the whole row. Plain tests between them cover digit
// conversion and the editor title. The cases share no state, so they can run in any order.
struct PassCase {
    Field field;
    const char* text; // UTF-8
    bool passes;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PassCase; without it a failure would show the struct's raw bytes.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << fieldName(c.field) << " \"" << c.text << "\"";
}

class BoxCheck : public ::testing::TestWithParam<PassCase> {};

TEST_P(BoxCheck, Passes) {
    const PassCase& c = GetParam();
    EXPECT_EQ(FieldRules::passes(c.field, QString::fromUtf8(c.text)), c.passes) << c.text;
}

// Hours stop at 11 because AM or PM carries the half of the day: "11" passes, "12" does not. An
// empty text fails in ap, hh and da but passes in ti. The full-width "１" fails as an hour, so
// digits must be converted before this check.
INSTANTIATE_TEST_SUITE_P(Fields, BoxCheck,
                         ::testing::Values(PassCase{Field::ap, "AM", true}, PassCase{Field::ap, "PM", true},
                                           PassCase{Field::ap, "am", false}, PassCase{Field::ap, "A", false},
                                           PassCase{Field::ap, "", false}, PassCase{Field::hh, "0", true},
                                           PassCase{Field::hh, "05", true}, PassCase{Field::hh, "11", true},
                                           PassCase{Field::hh, "12", false}, PassCase{Field::hh, "", false},
                                           PassCase{Field::hh, "1a", false}, PassCase{Field::hh, "１", false},
                                           PassCase{Field::mm, "7", true}, PassCase{Field::mm, "59", true},
                                           PassCase{Field::mm, "60", false}, PassCase{Field::da, "0", true},
                                           PassCase{Field::da, "31", true}, PassCase{Field::da, "32", false},
                                           PassCase{Field::da, "", false}, PassCase{Field::fr, "日", true},
                                           PassCase{Field::fr, "月", true}, PassCase{Field::fr, "火", false},
                                           PassCase{Field::en, "金", true}, PassCase{Field::en, "土", true},
                                           PassCase{Field::en, "日", false}, PassCase{Field::ti, "", true},
                                           PassCase{Field::ch, "何でも", true}));

TEST(HalfWidthDigits, TurnsOnlyTheTenFullWidthDigits) {
    const struct {
        const char* typed;
        const char* taken;
    } cases[] = {{"０１２３４５６７８９", "0123456789"},
                 {"１2", "12"},
                 {"", ""},
                 // Neighbours of the digits, other full-width forms and kanji numbers stay.
                 {"／：ＡＭ－１", "／：ＡＭ－1"},
                 {"三十", "三十"}};
    for (const auto& c : cases)
        EXPECT_EQ(FieldRules::halfWidthDigits(QString::fromUtf8(c.typed)), QString::fromUtf8(c.taken))
            << c.typed;
}

// Lists 1 to 7 are weekdays starting with Sunday, 8 is the special programmes and 9 the daily
// ones; the row number appears as passed, with no offset.
TEST(EditorTitle, NamesListAndRow) {
    EXPECT_EQ(FieldRules::editorTitle(1, 1), QStringLiteral("日曜日の1行目を編集"));
    EXPECT_EQ(FieldRules::editorTitle(7, 4), QStringLiteral("土曜日の4行目を編集"));
    EXPECT_EQ(FieldRules::editorTitle(8, 3), QStringLiteral("特別番組の3行目を編集"));
    EXPECT_EQ(FieldRules::editorTitle(9, 10), QStringLiteral("毎日の10行目を編集"));
}

struct RowCase {
    ListNo list;
    std::vector<Field> filled;
    bool taken;
};
// Shows only how many fields are filled: {ch} and {ti} on list 1 both print "list 1, 1 filled",
// and the index in the test name tells them apart.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << "list " << c.list << ", " << c.filled.size() << " filled";
}

class RowRule : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowRule, AllOrNothing) {
    const RowCase& c = GetParam();
    // The rule gets a predicate instead of texts, so it can judge only which fields are filled,
    // not whether their contents pass the box check.
    auto isFilled = [&](Field f) { return std::find(c.filled.begin(), c.filled.end(), f) != c.filled.end(); };
    EXPECT_EQ(FieldRules::acceptsRow(c.list, isFilled), c.taken);
}

using F = Field;
// A row passes with all of its list's required fields or none of them. ch does not count: alone on
// list 1 it passes, while ti alone fails. List 8 also requires da, and list 9 requires both fr and
// en, so fr without en fails there.
INSTANTIATE_TEST_SUITE_P(
    Lists, RowRule,
    ::testing::Values(RowCase{1, {}, true}, RowCase{1, {F::ch}, true}, RowCase{1, {F::ti}, false},
                      RowCase{1, {F::ap, F::hh, F::mm, F::ti}, true},
                      // fields of other kinds are not looked at
                      RowCase{1, {F::ap, F::hh, F::mm, F::ti, F::da, F::fr}, true},
                      RowCase{8, {F::ap, F::hh, F::mm, F::ti}, false},
                      RowCase{8, {F::da, F::ap, F::hh, F::mm, F::ti}, true}, RowCase{8, {F::da}, false},
                      RowCase{9, {F::fr, F::ap, F::hh, F::mm, F::ti}, false},
                      RowCase{9, {F::fr, F::en, F::ap, F::hh, F::mm, F::ti, F::ch}, true},
                      RowCase{9, {F::da}, true}));

} // namespace
