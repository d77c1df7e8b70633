// The byte-keeping text of an edit field: byte limits, refused characters, untouched bytes.
#include "TestText.h"
#include "platform/Cp932.h"
#include "schedule/FieldText.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldText, DoubleByteTextCountsTwoBytesPerCharacter) {
    FieldText title(44);
    EXPECT_TRUE(title.edit(kanji(22)));
    EXPECT_EQ(title.byteLength(), 44);
    EXPECT_FALSE(title.edit(kanji(23))); // one more does not fit: the change is refused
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
    EXPECT_FALSE(odd.edit(kanji(2))); // 4 bytes into 3: one kanji, not one and a half
    EXPECT_EQ(odd.bytes().size(), 2);
}

TEST(FieldText, CharacterWithoutCp932FormIsRefused) {
    FieldText title(44);
    ASSERT_TRUE(title.edit(QStringLiteral("ニュース")));
    for (const QString& bad :
         {QStringLiteral("한"), QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("\uFFFD")}) {
        EXPECT_FALSE(title.edit(QStringLiteral("ニュース") + bad)) << bad.toStdString();
        EXPECT_EQ(title.text(), QStringLiteral("ニュース"));
        EXPECT_EQ(title.cursor(), 4);
    }
}

TEST(FieldText, UntouchedCharactersKeepTheirBytes) {
    // 0xED40 and 0xFA5C are both 纊 (NEC-selected and IBM extension); bytes 0xFF and a lone
    // lead byte 0x81 before a blank are no CP932 at all.
    const QByteArray stored("\xED\x40\xFF"
                            "AB\x81 ",
                            7);
    FieldText title(44);
    title.load(stored);
    EXPECT_EQ(title.text(), QStringLiteral("纊\uFFFDAB\uFFFD "));
    EXPECT_EQ(title.bytes(), stored);

    ASSERT_TRUE(title.edit(title.text() + QStringLiteral("C")));
    EXPECT_EQ(title.bytes(), stored + "C");
    ASSERT_TRUE(title.edit(QStringLiteral("纊\uFFFDA\uFFFD C"))); // "B" deleted
    EXPECT_EQ(title.bytes(), QByteArray("\xED\x40\xFF"
                                        "A\x81 C",
                                        7));
}

TEST(FieldText, StoredTextOverTheLimitCanShrinkButNotGrow) {
    const QByteArray stored = Cp932::encode(kanji(30)).value(); // 60 bytes, from a hand-edited file
    FieldText title(44);
    title.load(stored);
    EXPECT_EQ(title.text(), kanji(30));
    EXPECT_FALSE(title.edit(kanji(30) + QStringLiteral("a")));
    EXPECT_TRUE(title.edit(kanji(29)));
    EXPECT_EQ(title.byteLength(), 58);
}

} // namespace
