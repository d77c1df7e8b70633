// The row editor's field rules: box checks, the OK rule, the title and the byte-keeping text.
#include "platform/Cp932.h"
#include "schedule/FieldRules.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

QString kanji(int n) { return QString(n, QChar(0x6F22)); }  // 漢, two bytes in CP932

struct PassCase {
    Field field;
    const char* text;  // UTF-8
    bool passes;
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << fieldName(c.field) << " \"" << c.text << "\""; }

class BoxCheck : public ::testing::TestWithParam<PassCase> {};

TEST_P(BoxCheck, Passes) {
    const PassCase& c = GetParam();
    EXPECT_EQ(FieldRules::passes(c.field, QString::fromUtf8(c.text)), c.passes) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BoxCheck,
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
void PrintTo(const RowCase& c, std::ostream* os) { *os << "list " << c.list << ", " << c.filled.size() << " filled"; }

class RowRule : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowRule, AllOrNothing) {
    const RowCase& c = GetParam();
    auto isFilled = [&](Field f) { return std::find(c.filled.begin(), c.filled.end(), f) != c.filled.end(); };
    EXPECT_EQ(FieldRules::acceptsRow(c.list, isFilled), c.taken);
}

using F = Field;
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

TEST(FieldText, DoubleByteTextCountsTwoBytesPerCharacter) {
    FieldText title(44);
    EXPECT_TRUE(title.edit(kanji(22)));
    EXPECT_EQ(title.byteLength(), 44);
    EXPECT_FALSE(title.edit(kanji(23)));  // one more does not fit: the change is refused
    EXPECT_EQ(title.text(), kanji(22));

    FieldText channel(10);
    EXPECT_TRUE(channel.edit(kanji(5)));
    EXPECT_FALSE(channel.edit(kanji(5) + QStringLiteral("a")));
    EXPECT_EQ(channel.text(), kanji(5));
    EXPECT_EQ(channel.bytes(), Cp932::encode(kanji(5)).value());
}

TEST(FieldText, PasteIsCutToTheLimitOnACharacterBoundary) {
    FieldText channel(10);
    ASSERT_TRUE(channel.edit(QStringLiteral("ab")));
    // "ab" + 5 kanji would be 12 bytes: 4 kanji fit; a half of a character never does.
    EXPECT_FALSE(channel.edit(QStringLiteral("a") + kanji(5) + QStringLiteral("b")));
    EXPECT_EQ(channel.text(), QStringLiteral("a") + kanji(4) + QStringLiteral("b"));
    EXPECT_EQ(channel.cursor(), 5);
    EXPECT_EQ(channel.byteLength(), 10);

    FieldText odd(3);
    EXPECT_FALSE(odd.edit(kanji(2)));  // 4 bytes into 3: one kanji, not one and a half
    EXPECT_EQ(odd.bytes().size(), 2);
}

TEST(FieldText, CharacterWithoutCp932FormIsRefused) {
    FieldText title(44);
    ASSERT_TRUE(title.edit(QStringLiteral("ニュース")));
    for (const QString& bad : {QStringLiteral("한"), QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("\uFFFD")}) {
        EXPECT_FALSE(title.edit(QStringLiteral("ニュース") + bad)) << bad.toStdString();
        EXPECT_EQ(title.text(), QStringLiteral("ニュース"));
        EXPECT_EQ(title.cursor(), 4);
    }
}

TEST(FieldText, UntouchedCharactersKeepTheirBytes) {
    // 0xED40 and 0xFA5C are both 纊 (NEC-selected and IBM extension); bytes 0xFF and a lone
    // lead byte 0x81 before a blank are no CP932 at all.
    const QByteArray stored("\xED\x40\xFF" "AB\x81 ", 7);
    FieldText title(44);
    title.load(stored);
    EXPECT_EQ(title.text(), QStringLiteral("纊\uFFFDAB\uFFFD "));
    EXPECT_EQ(title.bytes(), stored);

    ASSERT_TRUE(title.edit(title.text() + QStringLiteral("C")));
    EXPECT_EQ(title.bytes(), stored + "C");
    ASSERT_TRUE(title.edit(QStringLiteral("纊\uFFFDA\uFFFD C")));  // "B" deleted
    EXPECT_EQ(title.bytes(), QByteArray("\xED\x40\xFF" "A\x81 C", 7));
}

TEST(FieldText, StoredTextOverTheLimitCanShrinkButNotGrow) {
    const QByteArray stored = Cp932::encode(kanji(30)).value();  // 60 bytes, from a hand-edited file
    FieldText title(44);
    title.load(stored);
    EXPECT_EQ(title.text(), kanji(30));
    EXPECT_FALSE(title.edit(kanji(30) + QStringLiteral("a")));
    EXPECT_TRUE(title.edit(kanji(29)));
    EXPECT_EQ(title.byteLength(), 58);
}

} // namespace
