// The INI text rules over bytes: matching, values, where writes land, bytes kept, and content
// saved as "Unicode". No file is touched here.
#include "platform/IniText.h"

#include "platform/Cp932.h"

#include "TestText.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace {

// One row of the read table: the bytes of a file, the section and key asked for, and the answer.
// The test body asks both readers the same question and, where it can, asks again over a UTF-16
// form of the same text, so a rule added as one row is checked on up to four paths.
struct ReadCase {
    const char* name;
    QByteArray content;
    QByteArray section;
    QByteArray key;
    // std::nullopt means the key was not found; an empty array means it was found with nothing
    // after the "=". The comparison keeps the two apart, so a row must choose the right one.
    std::optional<QByteArray> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. A failing row is then shown by its name.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// The cast matters where char is signed: 0xFF would be -1 there and pass as below 0x80. Empty
// content counts as ASCII, so the empty-file rows run as UTF-16 too.
bool isAscii(const QByteArray& bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

class ProfileRead : public testing::TestWithParam<ReadCase> {};

// The one-key reader, the start-up snapshot and, for ASCII files, the same file in UTF-16
// all follow the same rules.
TEST_P(ProfileRead, FollowsTheProfileConventions) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(IniText::readFrom(c.content, c.section, c.key), c.expected);
    EXPECT_EQ(IniText::Snapshot(c.content).read(c.section, c.key), c.expected);
    if (isAscii(c.content)) {
        // Latin-1 decoding gives ASCII bytes the characters they stand for, so the same expected
        // bytes hold for the wide file. CP932 text would become other characters here, which is
        // why such rows stop before this point.
        const QByteArray wide = utf16File(QString::fromLatin1(c.content));
        EXPECT_EQ(IniText::readFrom(wide, c.section, c.key), c.expected) << "UTF-16";
        EXPECT_EQ(IniText::Snapshot(wide).read(c.section, c.key), c.expected) << "UTF-16";
    }
}

// Longer than the 1023 bytes a read returns. The quoted row depends on the order of steps: 1202
// bytes lose their quotes first and are then cut to 1023 v's. Cutting first would drop the closing
// quote and leave the opening one in the value.
const QByteArray longValue(1200, 'v');

// In the trail byte row, 0x83 and the "[" after it form one double-byte character, so the line
// does not begin with a bracket and j still belongs to A. A header test that searched for "["
// anywhere in the line would break this row and the one with k=[B].
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    testing::Values(
        ReadCase{"names ignore ASCII case", "[mainform]\nTOP=5\n", "MainForm", "Top", "5"},
        ReadCase{"blanks in brackets and around =", "[ SUN ]\n\t1-ti =  abc \t\n", "SUN", "1-ti", "abc"},
        ReadCase{"first section wins", "[A]\nk=1\n[a]\nk=2\nj=3\n", "A", "k", "1"},
        ReadCase{"a later section of the same name is ignored", "[A]\nk=1\n[a]\nj=3\n", "A", "j",
                 std::nullopt},
        ReadCase{"first key wins", "[A]\nk=1\nK=2\n", "A", "k", "1"},
        ReadCase{"a line without = is no key", "[A]\nk\nk=2\n", "A", "k", "2"},
        ReadCase{"a bare name is not a key", "[A]\nk\n", "A", "k", std::nullopt},
        ReadCase{"keys before any section belong to none", "k=1\n[A]\nx=2\n", "A", "k", std::nullopt},
        ReadCase{"a key of another section is not seen", "[A]\nk=1\n[B]\n", "B", "k", std::nullopt},
        ReadCase{"missing section", "[A]\nk=1\n", "Z", "k", std::nullopt},
        ReadCase{"semicolon starts no comment", "[A]\n;k=1\n", "A", ";k", "1"},
        ReadCase{"semicolon and hash stay in values", "[A]\nk=v;c # d\n", "A", "k", "v;c # d"},
        ReadCase{"CR ends a line", "[A]\rk=1\rj=2", "A", "j", "2"},
        ReadCase{"CRLF ends a line", "[A]\r\nk=1\r\nj=2\r\n", "A", "k", "1"},
        ReadCase{"mixed endings", "[A]\rk=1\r\nj=2\nl=3", "A", "l", "3"},
        ReadCase{"double quotes removed", "[A]\nk=\"abc\"\n", "A", "k", "abc"},
        ReadCase{"single quotes removed after trimming", "[A]\nk=  ' a b '  \n", "A", "k", " a b "},
        ReadCase{"only one pair removed", "[A]\nk=\"\"x\"\"\n", "A", "k", "\"x\""},
        ReadCase{"unmatched quote stays", "[A]\nk=\"abc\n", "A", "k", "\"abc"},
        ReadCase{"different quotes stay", "[A]\nk='abc\"\n", "A", "k", "'abc\""},
        ReadCase{"a single quote character stays", "[A]\nk=\"\n", "A", "k", "\""},
        ReadCase{"empty value is empty, not missing", "[A]\nk=\n", "A", "k", ""},
        ReadCase{"blank value is empty", "[A]\nk= \t \n", "A", "k", ""},
        ReadCase{"= inside the value", "[A]\nk=a=b\n", "A", "k", "a=b"},
        ReadCase{"long value cut to 1023 bytes", "[A]\nk=" + longValue + "\n", "A", "k",
                 longValue.left(1023)},
        ReadCase{"1023 bytes are kept whole", "[A]\nk=" + longValue.left(1023), "A", "k",
                 longValue.left(1023)},
        ReadCase{"quotes removed before the cut", "[A]\nk='" + longValue + "'\n", "A", "k",
                 longValue.left(1023)},
        ReadCase{"invalid CP932 bytes come back raw", "[A]\nk=\xFF\x80\x82\n", "A", "k",
                 QByteArray("\xFF\x80\x82")},
        ReadCase{"double-byte text as stored", "[SUN]\n1-ti=\x94\xD4\x91\x67\n", "SUN", "1-ti",
                 QByteArray("\x94\xD4\x91\x67")},
        ReadCase{"empty file", "", "A", "k", std::nullopt},
        ReadCase{"header after blanks", "  \t[A]\nk=1", "A", "k", "1"},
        ReadCase{"a bracket in a value starts no section", "[A]\nk=[B]\n[B]\nj=1\n", "B", "j", "1"},
        ReadCase{"a value may look like a header", "[A]\nk=[B]\n", "A", "k", "[B]"},
        ReadCase{"a CP932 trail byte '[' starts no section", "[A]\nx=1\n\x83[B]\nj=2\n", "A", "j", "2"},
        ReadCase{"a bracket line without ] is no header", "[A]\n[B\nk=1\n", "A", "k", "1"}));

// One row of the write table. The whole content is compared afterwards, so a row also proves that
// the bytes around the edited line stay as they were.
struct WriteCase {
    const char* name;
    QByteArray before;
    QByteArray section;
    QByteArray key;
    QByteArray value;
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    // applyTo edits its argument in place and the parameter is const, so the write works on a
    // copy.
    QByteArray content = c.before;
    IniText::applyTo(content, c.section, c.key, c.value);
    EXPECT_EQ(content, c.after);
    // Both inputs have to be ASCII for the wide form to be built this way; the row with foreign
    // bytes is therefore checked as bytes only.
    if (isAscii(c.before) && isAscii(c.value)) {
        QByteArray wide = utf16File(QString::fromLatin1(c.before));
        IniText::applyTo(wide, c.section, c.key, c.value);
        EXPECT_EQ(wide, utf16File(QString::fromLatin1(c.after))) << "UTF-16";
    }
}

// A replaced line keeps everything up to its "=" and its own ending, so "  K = 1" becomes "  K
// =2". Added lines end in CRLF even in an LF file, and a new key goes right after the section's
// last key line, ahead of blank lines and comments. In a value each CR and each LF turns into one
// space: "x\r\n[B]\nz=1" is stored as "x  [B] z=1".
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    testing::Values(
        WriteCase{"replace keeps the line's own ending", "[A]\nk=1\r\nj=2", "A", "k", "9", "[A]\nk=9\r\nj=2"},
        WriteCase{"replace keeps the key as written", "[a]\n  K = 1\n", "A", "k", "2", "[a]\n  K =2\n"},
        WriteCase{"replace with empty", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
        WriteCase{"new key after the last key line", "[A]\nk=1\n\n;c\n[B]\nz=1\n", "A", "j", "2",
                  "[A]\nk=1\nj=2\r\n\n;c\n[B]\nz=1\n"},
        WriteCase{"new key in a section without keys", "[A]\n[B]\n", "A", "k", "1", "[A]\nk=1\r\n[B]\n"},
        WriteCase{"new section at the end, no blank line", "[A]\nk=1\n", "B", "z", "1",
                  "[A]\nk=1\n[B]\r\nz=1\r\n"},
        WriteCase{"final line break added before a new key", "[A]\nk=1", "A", "j", "2",
                  "[A]\nk=1\r\nj=2\r\n"},
        WriteCase{"final line break added before a new section", "[A]\nk=1", "B", "x", "1",
                  "[A]\nk=1\r\n[B]\r\nx=1\r\n"},
        WriteCase{"first write of an empty file", "", "A", "k", "", "[A]\r\nk=\r\n"},
        WriteCase{"first section wins for writing", "[A]\nk=1\n[a]\nk=2\n", "A", "k", "3",
                  "[A]\nk=3\n[a]\nk=2\n"},
        WriteCase{"new key goes to the first section", "[A]\nk=1\n[a]\nk=2\n", "A", "j", "1",
                  "[A]\nk=1\nj=1\r\n[a]\nk=2\n"},
        WriteCase{"first key wins for writing", "[A]\nk=1\nk=2\n", "A", "k", "3", "[A]\nk=3\nk=2\n"},
        WriteCase{"keys before any section untouched", "k=1\n[A]\n", "A", "k", "2", "k=1\n[A]\nk=2\r\n"},
        WriteCase{"other spelling of the section", "[inputForm]\nTop=1\n", "InputForm", "Top", "5",
                  "[inputForm]\nTop=5\n"},
        WriteCase{"CR-only file", "[A]\rk=1\r", "A", "j", "2", "[A]\rk=1\rj=2\r\n"},
        WriteCase{"line breaks in a value cannot forge lines", "[A]\nk=1\n", "A", "k", "x\r\n[B]\nz=1",
                  "[A]\nk=x  [B] z=1\n"},
        WriteCase{"foreign bytes, comments and unknown sections kept",
                  "; own notes \xFF\n[X]\nodd line\n[A]\r\nt=\x82\xA0\xFF\r\n#x\n", "A", "t", "new",
                  "; own notes \xFF\n[X]\nodd line\n[A]\r\nt=new\r\n#x\n"}));

// A file saved as "Unicode": converted on the way in and out, encoding and BOM kept, and
// characters without a CP932 form never lost by a write that does not change their value.
TEST(ProfileUtf16, ReadsAsCp932AndKeepsWhatCp932CannotHold) {
    // The two emoji lie outside the 16-bit range and take a surrogate pair each in UTF-16. The
    // last line has no line break, so adding a section later must also complete that line.
    const QString text =
        QStringLiteral("; 注記 \U0001F4FA\r\n[SUN]\r\n1-ti=ニュース\r\n2-ti=映画\U0001F3AC\r\n"
                       "3-ti=\u00A5100\r\n[OPTION]\r\nmin=5");
    const QByteArray file = utf16File(text);
    struct Case {
        const char* section;
        const char* key;
        QByteArray expected;
    };
    // Section and key are partly spelled in another case than in the file, so name matching is
    // tested on wide content too. In 2-ti the surrogate pair gives a single "?", not one for each
    // half.
    const Case cases[] = {
        {"sun", "1-TI", QByteArray("\x83\x6A\x83\x85\x81\x5B\x83\x58")}, // ニュース
        {"SUN", "2-ti", QByteArray("\x89\x66\x89\xE6?")},                // 映画 and a '?'
        {"SUN", "3-ti", QByteArray("\\100")},                            // the yen sign's CP932 form
        {"OPTION", "min", QByteArray("5")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniText::readFrom(file, c.section, c.key), c.expected) << c.key;
        EXPECT_EQ(IniText::Snapshot(file).read(c.section, c.key), c.expected) << c.key;
    }

    // Writing back every value as it reads changes no byte.
    QByteArray same = file;
    // These entries carry the lossy forms, "?" for the emoji and a backslash for the yen sign,
    // just as a caller would hold them after reading.
    std::vector<IniText::Entry> unchanged;
    for (const Case& c : cases)
        unchanged.push_back({c.section, c.key, c.expected});
    // The batch has to compare each value with what the line reads as and leave equal lines alone.
    // Converting them back would put a real "?" and a backslash into the file.
    IniText::applyAllTo(same, unchanged);
    EXPECT_EQ(same, file);

    // A changed value is converted; the other lines keep their characters; new lines are UTF-16.
    QByteArray changed = file;
    // One batch covers three kinds of write: a replaced value, a new key in an existing section
    // and a new section.
    IniText::applyAllTo(changed, {{"SUN", "1-ti", QByteArray("\x83\x68\x83\x89\x83\x7D")}, // ドラマ
                                  {"SUN", "4-ti", "x"},
                                  {"MAINFORM", "Top", "30"}});
    // 4-ti lands after 3-ti, ahead of [OPTION], and min=5 gains the CRLF it lacked before
    // [MAINFORM] follows. The emoji and the yen sign survive because their lines are not
    // rewritten.
    EXPECT_EQ(changed,
              utf16File(QStringLiteral("; 注記 \U0001F4FA\r\n[SUN]\r\n1-ti=ドラマ\r\n2-ti=映画\U0001F3AC\r\n"
                                       "3-ti=\u00A5100\r\n4-ti=x\r\n[OPTION]\r\nmin=5\r\n"
                                       "[MAINFORM]\r\nTop=30\r\n")));

    // Writing the '?' or the CP932 form itself is a change: the line then holds it.
    QByteArray replaced = file;
    // The stored value reads as four bytes of text plus "?", so a lone "?" differs from it and the
    // line is written.
    IniText::applyAllTo(replaced, {{"SUN", "2-ti", "?"}});
    EXPECT_EQ(IniText::readFrom(replaced, "SUN", "2-ti"), QByteArray("?"));
    // The comment line holds an emoji of its own; finding it intact shows that a real change to
    // one line does not pass the others through CP932.
    EXPECT_TRUE(replaced.startsWith(utf16File(QStringLiteral("; 注記 \U0001F4FA\r\n"))));
}

} // namespace
