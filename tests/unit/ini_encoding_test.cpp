// The settings file's encodings: what the mark says, a Unicode file's units and its very bytes
// back, CP932 to and from units; and odd Unicode files through the INI rules.
#include "platform/IniEncoding.h"
#include "platform/IniText.h"

#include "TestText.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace {

using IniEncoding::Encoding;

TEST(IniEncoding, TheMarkNamesTheEncodingAndTheUnitsGiveTheBytesBack) {
    // The units are UTF-16 code units in the machine's own order, so both byte orders give the
    // same u"A". The tail keeps what does not fill a unit, and exact tells whether the file's
    // bytes can be rebuilt.
    struct Case {
        const char* name;
        QByteArray file;
        Encoding encoding;
        bool exact;
        std::u16string units;
        QByteArray tail;
    };
    // The UTF-32LE mark begins with the two bytes of the UTF-16LE mark, so FF FE 00 00 must not be
    // settled by its first two bytes. Literals holding NUL bytes are given a length, or they would
    // end at the first NUL.
    const Case cases[] = {
        {"no mark is CP932", "\x82\xA0[A]", Encoding::Cp932, true, {}, {}},
        {"a UTF-8 mark cut short is CP932", "\xEF\xBB", Encoding::Cp932, true, {}, {}},
        {"UTF-16LE",
         QByteArray("\xFF\xFE"
                    "A\0\x42\x30",
                    6),
         Encoding::Utf16Le,
         true,
         u"A\u3042",
         {}},
        {"UTF-16BE with a lone byte at the end", QByteArray("\xFE\xFF\0Ax", 5), Encoding::Utf16Be, true, u"A",
         "x"},
        {"UTF-8", "\xEF\xBB\xBF\xE3\x81\x82", Encoding::Utf8, true, u"\u3042", {}},
        {"UTF-8 that is not",
         "\xEF\xBB\xBF"
         "a\xFF",
         Encoding::Utf8,
         false,
         u"a\uFFFD",
         {}},
        {"UTF-32LE", QByteArray("\xFF\xFE\0\0", 4), Encoding::Other, false, {}, {}},
        {"UTF-32BE", QByteArray("\0\0\xFE\xFF", 4), Encoding::Other, false, {}, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(IniEncoding::encodingOf(c.file), c.encoding) << c.name;
        const IniEncoding::Decoded d = IniEncoding::decodeFile(c.file, c.encoding);
        EXPECT_EQ(d.exact, c.exact) << c.name;
        EXPECT_TRUE(d.units == c.units) << c.name;
        EXPECT_EQ(d.tail, c.tail) << c.name;
        // Once FF has become U+FFFD the original byte is lost, so inexact files are not encoded
        // back. CP932 files are left out because decodeFile gives no units for them.
        if (c.exact && c.encoding != Encoding::Cp932) {
            EXPECT_EQ(IniEncoding::encodeFile(d.units, d.tail, c.encoding), c.file) << c.name;
        }
    }
}

TEST(IniEncoding, Cp932ToAndFromUnits) {
    EXPECT_TRUE(IniEncoding::unitsOf(sjis("ニュース")) == u"ニュース");
    EXPECT_TRUE(IniEncoding::unitsOf("a\xFF") == u"a\uFFFD"); // not CP932

    // The second argument limits the result: three letters with a limit of 2 give "ab", and 5000
    // give 1023. The kanji takes two bytes, 8A BF.
    EXPECT_EQ(IniEncoding::cp932Of(u"ab\u6F22", 10), QByteArray("ab\x8A\xBF"));
    EXPECT_EQ(IniEncoding::cp932Of(u"\U0001F4FAx", 10), QByteArray("?x")); // one '?' for a pair
    EXPECT_EQ(IniEncoding::cp932Of(u"abc", 2), QByteArray("ab"));
    EXPECT_EQ(IniEncoding::cp932Of(std::u16string(5000, u'a'), 1023), QByteArray(1023, 'a'));

    // To survive, text must come back from CP932 with the same units; being convertible one way is
    // not enough.
    EXPECT_TRUE(IniEncoding::survivesCp932(u"ニュース"));
    EXPECT_FALSE(IniEncoding::survivesCp932(u"\u00A5100"));  // the yen sign's form is one way
    EXPECT_FALSE(IniEncoding::survivesCp932(u"\U0001F4FA")); // outside the BMP
    EXPECT_FALSE(IniEncoding::survivesCp932(std::u16string(1, char16_t(0xD800)))); // a lone surrogate
}

TEST(ProfileUtf16, OddFilesStayReadableAndKeepTheirBytes) {
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray afterWrite; // after writing A/k=1
    };
    const QByteArray bom("\xFF\xFE", 2);
    // The BOM is cut off because this text is appended to a file that already has one.
    const QByteArray aLine = utf16File(QStringLiteral("[A]\r\nk=1\r\n")).sliced(2);
    // New text goes in before a lone last byte; placed after it, each following unit would be read
    // one byte out of step. A last line without a line break gets one before a new section is
    // added, but replacing a value there adds none.
    const Case cases[] = {
        {"only the BOM", bom, bom + aLine},
        {"a lone byte at the end stays last", utf16File(QStringLiteral("[B]")) + 'x',
         utf16File(QStringLiteral("[B]\r\n[A]\r\nk=1\r\n")) + 'x'},
        {"a lone surrogate is kept", utf16File(QStringLiteral("[A]\r\nk=") + QChar(0xD800)),
         utf16File(QStringLiteral("[A]\r\nk=1"))},
        {"NUL characters are text",
         utf16File(QStringLiteral("[A]\r\nj=") + QChar(0) + QStringLiteral("\r\n")),
         utf16File(QStringLiteral("[A]\r\nj=") + QChar(0) + QStringLiteral("\r\nk=1\r\n"))},
    };
    for (const Case& c : cases) {
        QByteArray content = c.file;
        // With no changes to apply, the content must come back byte for byte. This runs before the
        // write, which alters the same buffer.
        IniText::applyAllTo(content, {});
        EXPECT_EQ(content, c.file) << c.name;
        IniText::applyTo(content, "A", "k", "1");
        EXPECT_EQ(content, c.afterWrite) << c.name;
        EXPECT_EQ(IniText::readFrom(content, "A", "k"), QByteArray("1")) << c.name;
    }
    // CP932 has no form for a lone surrogate, so reading gives '?' although the file itself keeps
    // the unit.
    EXPECT_EQ(IniText::readFrom(utf16File(QStringLiteral("[A]\r\nk=") + QChar(0xD800)), "A", "k"),
              QByteArray("?"));
}

} // namespace
