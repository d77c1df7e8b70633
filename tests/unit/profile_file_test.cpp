// The settings file on disk: reads of its present bytes, its replacement, and the refusals
// of the file system.
#include "platform/ProfileFile.h"

#include "platform/DurableWrite.h"

#include "FileChecks.h"
#include "OrdinaryUser.h"
#include "TempDir.h"
#include "TestText.h"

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
        IniText::applyTo(expected, e.section, e.key, e.value);

    ProfileFile file(path);
    ASSERT_TRUE(file.writeAll(entries));
    EXPECT_EQ(TempDir::readBytes(path), expected);
    EXPECT_EQ(file.read("a", "n1"), QByteArray("z"));
    EXPECT_EQ(file.read("C", "c"), QByteArray("4"));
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
    // Back to this user: a file in another user's folder is not read at all.
    for (const QByteArray& p : {QFile::encodeName(dir.path()), native})
        ASSERT_EQ(::lchown(p.constData(), ::geteuid(), ::getegid()), 0);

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
