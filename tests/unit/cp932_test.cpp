// CP932 conversion: round trips, refusals of what CP932 cannot hold, and lossy display.
#include "platform/Cp932.h"

#include <gtest/gtest.h>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

TEST(Cp932, RoundTripsJapaneseTextWithTheExpectedBytes) {
    struct Case {
        const char* utf8;
        QByteArray cp932;
    };
    const Case cases[] = {
        {"ABC 123", QByteArray("ABC 123")},
        {"番組", QByteArray("\x94\xD4\x91\x67")},
        {"あ", QByteArray("\x82\xA0")},
        {"ｱ", QByteArray("\xB1")}, // half-width katakana: one byte
        {"ＣＨ", QByteArray("\x82\x62\x82\x67")},
        {"①", QByteArray("\x87\x40")},            // NEC special character
        {"～", QByteArray("\x81\x60")},           // the Windows mapping of the wave dash row
        {"\xEE\x80\x80", QByteArray("\xF0\x40")}, // user-defined area U+E000
        {"", QByteArray()},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> bytes = Cp932::encode(u(c.utf8));
        ASSERT_TRUE(bytes.has_value()) << c.utf8;
        EXPECT_EQ(*bytes, c.cp932) << c.utf8;
        EXPECT_EQ(Cp932::decode(c.cp932), u(c.utf8)) << c.utf8;
        EXPECT_EQ(Cp932::byteLength(u(c.utf8)), c.cp932.size()) << c.utf8;
    }
}

TEST(Cp932, RefusesCharactersWithoutACp932Form) {
    for (const char* utf8 : {"한", "\xF0\x9F\x98\x80" /* emoji */, "é", "Ω番組한", "\xEF\xBF\xBD"}) {
        EXPECT_FALSE(Cp932::encode(u(utf8)).has_value()) << utf8;
        EXPECT_FALSE(Cp932::byteLength(u(utf8)).has_value()) << utf8;
    }
    const QChar loneSurrogate(char16_t(0xD800));
    EXPECT_FALSE(Cp932::encode(QString(loneSurrogate)).has_value());
}

TEST(Cp932, RefusesBytesThatAreNotCp932) {
    for (const QByteArray& bytes : {QByteArray("\x80"), QByteArray("\xFF"), QByteArray("a\x82"),
                                    QByteArray("\x82\x20"), QByteArray("\xA0")})
        EXPECT_FALSE(Cp932::decode(bytes).has_value()) << bytes.toHex().constData();
}

TEST(Cp932, LossyDecodingKeepsValidPartsAndMarksEachBadByte) {
    struct Case {
        QByteArray bytes;
        const char* shown;
    };
    const Case cases[] = {
        {QByteArray("\x94\xD4\xFF"
                    "A"),
         "番\xEF\xBF\xBD"
         "A"},
        {QByteArray("\xFF\xFF"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {QByteArray("ti\x82"), "ti\xEF\xBF\xBD"}, // cut off after a lead byte
        {QByteArray("\x82\x20"
                    "x"),
         "\xEF\xBF\xBD x"}, // bad pair: the lead byte only
        {QByteArray("\x82\xA0"), "あ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp932::decodeLossy(c.bytes), u(c.shown)) << c.bytes.toHex().constData();
}

// Long texts go to the converter in pieces; the pieces must never cut a character, and a
// character without a form must cost one '?' (or U+FFFD) wherever it stands.
TEST(Cp932, LossyConversionsOfLongTextsAreExact) {
    QString text;
    QByteArray expected;
    for (int i = 0; i < 3000; ++i) {
        // Runs of one- to three-byte characters longer than a piece, broken by characters
        // without a form, so that the pieces end at every place within a character.
        if (i % 251 == 250) {
            text += u(i % 2 ? "\U0001F4FA" : "é");
            expected += '?';
        } else if (i % 3 == 0) {
            text += QLatin1Char('a' + i % 26);
            expected += static_cast<char>('a' + i % 26);
        } else {
            text += u("あ");
            expected += "\x82\xA0";
        }
    }
    EXPECT_EQ(Cp932::encodeLossy(text), expected);
    EXPECT_EQ(Cp932::encodeLossy(QString(QChar(0xD800)) + u("あ")),
              QByteArray("?\x82\xA0")); // a lone surrogate

    QByteArray bytes;
    QString shown;
    for (int i = 0; i < 3000; ++i) {
        if (i % 401 == 400) {
            bytes += '\xFF';
            shown += QChar(0xFFFD);
        } else if (i % 3 == 0) {
            bytes += 'x';
            shown += QLatin1Char('x');
        } else {
            bytes += "\x94\xD4"; // 番
            shown += u("番");
        }
    }
    EXPECT_EQ(Cp932::decodeLossy(bytes), shown);
}

TEST(Cp932, FromUtf8LiteralEncodesProgramTexts) {
    EXPECT_EQ(Cp932::fromUtf8Literal("番組タイトル"),
              QByteArray("\x94\xD4\x91\x67\x83\x5E\x83\x43\x83\x67\x83\x8B"));
    EXPECT_EQ(Cp932::fromUtf8Literal("A/P"), QByteArray("A/P"));
}

} // namespace
