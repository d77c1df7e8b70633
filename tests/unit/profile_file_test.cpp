// The profile-file rules (matching, values, where writes land, bytes kept) and the real
// file's replacement, including the refusals of the file system.
#include "platform/ProfileFile.h"

#include "FileChecks.h"
#include "OrdinaryUser.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ReadCase {
    const char* name;
    QByteArray content;
    QByteArray section;
    QByteArray key;
    std::optional<QByteArray> expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

bool isAscii(const QByteArray& bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The same text as a file saved as "Unicode" on Windows: UTF-16LE behind the BOM FF FE.
QByteArray utf16File(const QString& text) {
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

class ProfileRead : public testing::TestWithParam<ReadCase> {};

// The one-key reader, the start-up snapshot and, for ASCII files, the same file in UTF-16
// all follow the same rules.
TEST_P(ProfileRead, FollowsTheProfileConventions) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(ProfileFile::readFrom(c.content, c.section, c.key), c.expected);
    EXPECT_EQ(ProfileFile::Snapshot(c.content).read(c.section, c.key), c.expected);
    if (isAscii(c.content)) {
        const QByteArray wide = utf16File(QString::fromLatin1(c.content));
        EXPECT_EQ(ProfileFile::readFrom(wide, c.section, c.key), c.expected) << "UTF-16";
        EXPECT_EQ(ProfileFile::Snapshot(wide).read(c.section, c.key), c.expected) << "UTF-16";
    }
}

const QByteArray longValue(1200, 'v');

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
    QByteArray content = c.before;
    ProfileFile::applyTo(content, c.section, c.key, c.value);
    EXPECT_EQ(content, c.after);
    if (isAscii(c.before) && isAscii(c.value)) {
        QByteArray wide = utf16File(QString::fromLatin1(c.before));
        ProfileFile::applyTo(wide, c.section, c.key, c.value);
        EXPECT_EQ(wide, utf16File(QString::fromLatin1(c.after))) << "UTF-16";
    }
}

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

// Applying entries one by one and as one batch must give the same file, whatever the mix
// of replaced keys, new keys, new sections and repeated keys.
TEST(ProfileWriteAll, MatchesWritingEachEntryInTurn) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("t.INI"));
    const QByteArray before = "x=0\n[B]\nb=1\n\n[A]\na=1\r\n;c\n[b]\nb=dup";
    TempDir::writeBytes(path, before);
    const std::vector<ProfileFile::Entry> entries = {
        {"A", "a", "2"}, {"A", "n1", "x"}, {"C", "c", "1"}, {"B", "b", "3"},  {"A", "n2", "y"},
        {"C", "d", "2"}, {"D", "e", ""},   {"c", "C", "4"}, {"A", "N1", "z"}, {"b", "new", "5"},
    };
    QByteArray expected = before;
    for (const ProfileFile::Entry& e : entries)
        ProfileFile::applyTo(expected, e.section, e.key, e.value);

    ProfileFile file(path);
    ASSERT_TRUE(file.writeAll(entries));
    EXPECT_EQ(TempDir::readBytes(path), expected);
    EXPECT_EQ(file.read("a", "n1"), QByteArray("z"));
    EXPECT_EQ(file.read("C", "c"), QByteArray("4"));
}

// A file saved as "Unicode": converted on the way in and out, encoding and BOM kept, and
// characters without a CP932 form never lost by a write that does not change their value.
TEST(ProfileUtf16, ReadsAsCp932AndKeepsWhatCp932CannotHold) {
    const QString text =
        QStringLiteral("; 注記 \U0001F4FA\r\n[SUN]\r\n1-ti=ニュース\r\n2-ti=映画\U0001F3AC\r\n"
                       "3-ti=\u00A5100\r\n[OPTION]\r\nmin=5");
    const QByteArray file = utf16File(text);
    struct Case {
        const char* section;
        const char* key;
        QByteArray expected;
    };
    const Case cases[] = {
        {"sun", "1-TI", QByteArray("\x83\x6A\x83\x85\x81\x5B\x83\x58")}, // ニュース
        {"SUN", "2-ti", QByteArray("\x89\x66\x89\xE6?")},                // 映画 and a '?'
        {"SUN", "3-ti", QByteArray("\\100")},                            // the yen sign's CP932 form
        {"OPTION", "min", QByteArray("5")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileFile::readFrom(file, c.section, c.key), c.expected) << c.key;
        EXPECT_EQ(ProfileFile::Snapshot(file).read(c.section, c.key), c.expected) << c.key;
    }

    // Writing back every value as it reads changes no byte.
    QByteArray same = file;
    std::vector<ProfileFile::Entry> unchanged;
    for (const Case& c : cases)
        unchanged.push_back({c.section, c.key, c.expected});
    ProfileFile::applyAllTo(same, unchanged);
    EXPECT_EQ(same, file);

    // A changed value is converted; the other lines keep their characters; new lines are UTF-16.
    QByteArray changed = file;
    ProfileFile::applyAllTo(changed, {{"SUN", "1-ti", QByteArray("\x83\x68\x83\x89\x83\x7D")}, // ドラマ
                                      {"SUN", "4-ti", "x"},
                                      {"MAINFORM", "Top", "30"}});
    EXPECT_EQ(changed,
              utf16File(QStringLiteral("; 注記 \U0001F4FA\r\n[SUN]\r\n1-ti=ドラマ\r\n2-ti=映画\U0001F3AC\r\n"
                                       "3-ti=\u00A5100\r\n4-ti=x\r\n[OPTION]\r\nmin=5\r\n"
                                       "[MAINFORM]\r\nTop=30\r\n")));

    // Writing the '?' or the CP932 form itself is a change: the line then holds it.
    QByteArray replaced = file;
    ProfileFile::applyAllTo(replaced, {{"SUN", "2-ti", "?"}});
    EXPECT_EQ(ProfileFile::readFrom(replaced, "SUN", "2-ti"), QByteArray("?"));
    EXPECT_TRUE(replaced.startsWith(utf16File(QStringLiteral("; 注記 \U0001F4FA\r\n"))));
}

TEST(ProfileUtf16, OddFilesStayReadableAndKeepTheirBytes) {
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray afterWrite; // after writing A/k=1
    };
    const QByteArray bom("\xFF\xFE", 2);
    const QByteArray aLine = utf16File(QStringLiteral("[A]\r\nk=1\r\n")).sliced(2);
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
        ProfileFile::applyAllTo(content, {});
        EXPECT_EQ(content, c.file) << c.name;
        ProfileFile::applyTo(content, "A", "k", "1");
        EXPECT_EQ(content, c.afterWrite) << c.name;
        EXPECT_EQ(ProfileFile::readFrom(content, "A", "k"), QByteArray("1")) << c.name;
    }
    EXPECT_EQ(ProfileFile::readFrom(utf16File(QStringLiteral("[A]\r\nk=") + QChar(0xD800)), "A", "k"),
              QByteArray("?"));
}

TEST(ProfileFileOnDisk, FirstWriteCreatesTheFileAndMissingFolders) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("config/tivoket/t.INI"));
    ProfileFile file(path);
    EXPECT_EQ(file.read("A", "k"), std::nullopt);
    ASSERT_TRUE(file.write("A", "k", "1"));
    EXPECT_EQ(TempDir::readBytes(path), QByteArray("[A]\r\nk=1\r\n"));
    EXPECT_EQ(entriesOf(QFileInfo(path).absolutePath()), std::vector<QString>{QStringLiteral("t.INI")});
}

TEST(ProfileFileOnDisk, EveryReadSeesTheFileAsItIsNow) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("t.INI"));
    ProfileFile file(path);
    TempDir::writeBytes(path, "[OPTION]\nmin=10\n");
    EXPECT_EQ(file.read("OPTION", "min"), QByteArray("10"));
    TempDir::writeBytes(path, "[OPTION]\nmin=25\n");
    EXPECT_EQ(file.read("OPTION", "min"), QByteArray("25"));
    QFile::remove(path);
    EXPECT_EQ(file.read("OPTION", "min"), std::nullopt);
}

// The settings file is read once a second through a descriptor kept open between reads. Each
// read must still give what a fresh open would give at that moment, whatever happened to the
// file in between, and nothing may stay open on a file that the path no longer leads to.
TEST(ProfileFileOnDisk, AKeptReaderFollowsEveryChangeAtThePath) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("t.INI"));
    const QByteArray native = QFile::encodeName(path);
    const QString elsewhere = dir.file(QStringLiteral("elsewhere.INI"));
    const auto inode = [&native] {
        struct stat st {};
        return ::stat(native.constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    // Rewrites the very file (an editor that saves in place), checked to keep its inode.
    const auto inPlace = [&](const QByteArray& bytes) {
        const ino_t before = inode();
        const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(AtomicFile::writeFully(fd, bytes));
        ::close(fd);
        ASSERT_EQ(inode(), before);
    };
    const auto renamedOver = [&](const QByteArray& bytes) {
        TempDir::writeBytes(dir.file(QStringLiteral("new.INI")), bytes);
        ASSERT_EQ(
            ::rename(QFile::encodeName(dir.file(QStringLiteral("new.INI"))).constData(), native.constData()),
            0);
    };
    const auto removed = [&] { ASSERT_EQ(::remove(native.constData()), 0); };
    const auto linkedTo = [&](const QString& target) {
        const QByteArray link = QFile::encodeName(dir.file(QStringLiteral("link")));
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), link.constData()), 0);
        ASSERT_EQ(::rename(link.constData(), native.constData()), 0);
    };
    const auto option = [](const char* min) { return "[OPTION]\r\nmin=" + QByteArray(min) + "\r\n"; };
    TempDir::writeBytes(elsewhere, option("14"));
    TempDir::writeBytes(dir.file(QStringLiteral("elsewhere2.INI")), option("15"));

    struct Step {
        const char* name;
        std::function<void()> change;
        AtomicFile::ReadResult result;
        std::optional<QByteArray> min; // what ProfileFile reads
    };
    using R = AtomicFile::ReadResult;
    const std::vector<Step> steps = {
        {"a new file", [&] { TempDir::writeBytes(path, option("10")); }, R::Ok, "10"},
        {"rewritten in place, longer", [&] { inPlace("; note\r\n" + option("25")); }, R::Ok, "25"},
        {"rewritten in place, same size", [&] { inPlace("; note\r\n" + option("26")); }, R::Ok, "26"},
        {"rewritten in place, shorter", [&] { inPlace(option("5")); }, R::Ok, "5"},
        // The bytes of an earlier, longer read must not show through.
        {"shorter still, without the key", [&] { inPlace("[A]\r\nk=1\r\n"); }, R::Ok, std::nullopt},
        {"the key back", [&] { inPlace(option("6")); }, R::Ok, "6"},
        {"replaced by a rename", [&] { renamedOver(option("7")); }, R::Ok, "7"},
        {"saved by this program", [&] { ASSERT_TRUE(ProfileFile(path).write("OPTION", "min", "8")); }, R::Ok,
         "8"},
        {"saved as UTF-16 in place", [&] { inPlace(utf16File(QString::fromLatin1(option("12")))); }, R::Ok,
         "12"},
        {"deleted", removed, R::Missing, std::nullopt},
        {"made again", [&] { TempDir::writeBytes(path, option("9")); }, R::Ok, "9"},
        {"a FIFO in its place",
         [&] {
             removed();
             ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
         },
         R::Failed, std::nullopt},
        {"a folder in its place",
         [&] {
             removed();
             ASSERT_TRUE(QDir().mkdir(path));
         },
         R::Failed, std::nullopt},
        {"a link to a file elsewhere",
         [&] {
             ASSERT_TRUE(QDir().rmdir(path));
             linkedTo(elsewhere);
         },
         R::Ok, "14"},
        {"the link set to another file", [&] { linkedTo(dir.file(QStringLiteral("elsewhere2.INI"))); }, R::Ok,
         "15"},
        {"a regular file again", [&] { renamedOver(option("11")); }, R::Ok, "11"},
        {"grown in place past the size limit",
         [&] { ASSERT_EQ(::truncate(native.constData(), AtomicFile::MaxFileBytes + 1), 0); }, R::Failed,
         std::nullopt},
        {"back under the limit in place", [&] { inPlace(option("3")); }, R::Ok, "3"},
    };

    ProfileFile file(path);
    AtomicFile::Reader reader;
    std::optional<bool> keeps; // whether this file system lets the reader keep the file open
    QByteArray bytes;          // one buffer for all reads, as the program's reads use it
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(reader.read(native, bytes), step.result);
        if (!keeps) {
            keeps = reader.isOpen();
            if (!*keeps)
                std::cout << "note: the test folder's file system is read without a kept descriptor\n";
        }
        EXPECT_EQ(reader.isOpen(), *keeps && step.result == R::Ok); // a FIFO is never opened, nor kept
        if (step.result == R::Ok)
            EXPECT_EQ(bytes, TempDir::readBytes(path));
        else
            EXPECT_TRUE(bytes.isEmpty());
        EXPECT_EQ(file.read("OPTION", "min"), step.min);
    }
}

TEST(ProfileFileOnDisk, AKeptReaderFollowsPermissionsAndStaysOutOfStartedPrograms) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("t.INI"));
    const QByteArray native = QFile::encodeName(path);
    TempDir::writeBytes(path, "[OPTION]\r\nmin=20\r\n");
    OrdinaryUser::own(dir.path());
    // A file made unreadable is refused from the next read on, as an open would refuse it.
    const int code = OrdinaryUser::run([&] {
        ProfileFile file(path);
        if (file.read("OPTION", "min") != QByteArray("20") || ::chmod(native.constData(), 0200) != 0)
            return 1;
        if (file.read("OPTION", "min") != std::nullopt || ::chmod(native.constData(), 0600) != 0)
            return 2;
        return file.read("OPTION", "min") == QByteArray("20") ? 0 : 3;
    });
    EXPECT_EQ(code, 0);

    // The open descriptor is not handed on to a program started from here.
    AtomicFile::Reader reader;
    QByteArray bytes;
    ASSERT_EQ(reader.read(native, bytes), AtomicFile::ReadResult::Ok);
    if (!reader.isOpen())
        GTEST_SKIP() << "the test folder's file system is read without a kept descriptor";
    const QString listing = dir.file(QStringLiteral("fds"));
    const auto opened = [&](const char* procFolder) {
        const pid_t child = ::fork();
        if (child == 0) {
            const QByteArray script = "for f in " + QByteArray(procFolder) +
                                      "/fd/*; do readlink \"$f\"; done >" + QFile::encodeName(listing);
            ::execl("/bin/sh", "sh", "-c", script.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return TempDir::readBytes(listing).contains(native);
    };
    EXPECT_TRUE(opened("/proc/$PPID")); // this process has it open
    EXPECT_FALSE(opened("/proc/$$"));   // the started shell has not
}

TEST(ProfileFileOnDisk, ReplacementKeepsPermissionsAndLinksAndLeavesNoTemporaryFile) {
    TempDir dir;
    const QString real = dir.file(QStringLiteral("real.INI"));
    const QString link = dir.file(QStringLiteral("link.INI"));
    TempDir::writeBytes(real, "[A]\nk=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(ProfileFile(link).write("A", "k", "2"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TempDir::readBytes(real), QByteArray("[A]\nk=2\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesOf(dir.path()),
              (std::vector<QString>{QStringLiteral("link.INI"), QStringLiteral("real.INI")}));
}

const QByteArray original = "; hand-made\n[A]\nk=1\n[B]\nodd\xFF\n";

std::vector<ProfileFile::Entry> bigWrite() {
    return {{"A", "k", "2"}, {"A", "big", QByteArray(4000, 'x')}};
}

TEST(ProfileFileRefusals, AFileSizeLimitLeavesTheFileAsItWas) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("t.INI"));
    TempDir::writeBytes(path, original);
    ProfileFile file(path);
    {
        FileSizeLimit limit(1024);
        EXPECT_FALSE(file.writeAll(bigWrite()));
    }
    EXPECT_EQ(TempDir::readBytes(path), original);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<QString>{QStringLiteral("t.INI")});
    EXPECT_TRUE(file.writeAll(bigWrite())); // nothing was left half-done
    EXPECT_EQ(file.read("A", "big"), QByteArray(1023, 'x'));
}

TEST(ProfileFileRefusals, AFolderThatIsAFileIsRefused) {
    TempDir dir;
    TempDir::writeBytes(dir.file(QStringLiteral("plain")), "x");
    ProfileFile file(dir.file(QStringLiteral("plain/t.INI")));
    EXPECT_FALSE(file.write("A", "k", "1"));
    EXPECT_EQ(file.read("A", "k"), std::nullopt);
    EXPECT_EQ(TempDir::readBytes(dir.file(QStringLiteral("plain"))), QByteArray("x"));
}

// File permissions mean nothing to root, and the tests may run as root: then the write runs
// in a child process that has become an ordinary user and owns the test folder.
bool writeAsOrdinaryUser(const TempDir& dir, const QString& path) {
    if (::geteuid() != 0)
        return ProfileFile(path).write("A", "k", "2");
    constexpr uid_t nobody = 65534;
    EXPECT_EQ(::chown(QFile::encodeName(dir.path()).constData(), nobody, nobody), 0);
    for (const QString& name : entriesOf(dir.path()))
        EXPECT_EQ(::lchown(QFile::encodeName(dir.file(name)).constData(), nobody, nobody), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        ::_exit(ProfileFile(path).write("A", "k", "2") ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not become an ordinary user";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void setMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

TEST(ProfileFileRefusals, AReadOnlyFileInAWritableFolderIsRefused) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("t.INI"));
    TempDir::writeBytes(path, original);
    setMode(path, 0444);
    EXPECT_FALSE(writeAsOrdinaryUser(dir, path));
    // This process too, although root would pass every permission check: no write bit at all.
    EXPECT_FALSE(ProfileFile(path).write("A", "k", "2"));
    EXPECT_EQ(TempDir::readBytes(path), original);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<QString>{QStringLiteral("t.INI")});
}

// A file that exists there is written in place (file_replacement_test).
TEST(ProfileFileRefusals, ANewFileInAReadOnlyFolderIsRefused) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("t.INI"));
    TempDir::writeBytes(path, original);
    setMode(dir.path(), 0555);
    EXPECT_FALSE(writeAsOrdinaryUser(dir, dir.file(QStringLiteral("new.INI"))));
    setMode(dir.path(), 0700);
    EXPECT_EQ(TempDir::readBytes(path), original);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<QString>{QStringLiteral("t.INI")});
}

TEST(ProfileFileRefusals, AFileThatCannotBeReadIsNotOverwritten) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("t.INI"));
    TempDir::writeBytes(path, original);
    setMode(path, 0200);
    EXPECT_FALSE(writeAsOrdinaryUser(dir, path));
    setMode(path, 0600);
    EXPECT_EQ(TempDir::readBytes(path), original);
}

} // namespace
