// The settings file on disk where folders and links are not simple: a folder that refuses the
// temporary file (the write in place and its journal), links of other users, leftovers of
// killed saves, and the user's state folder.
#include "platform/DurableWrite.h"
#include "platform/Journal.h"
#include "platform/ProfileFile.h"
#include "schedule/ScheduleStore.h"
#include "schedule/SettingsFile.h"

#include "FileChecks.h"
#include "OrdinaryUser.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

// Names in a failure message as text, not as UTF-16 code units.
void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

struct stat statusOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(native(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// Sets or clears the immutable attribute of a folder: no entry may then be made or removed in
// it, even by root, while the files in it may still be written.
bool setImmutable(const QString& folder, bool on) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

const QByteArray original = "; by hand\r\n[A]\r\nk=1\r\n";

// The ways a folder refuses the temporary file while its file may still be written.
enum class Refusal { ReadOnlyFolder, ImmutableFolder };

struct InPlaceCase {
    const char* name;
    Refusal refusal;
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteInPlace : public testing::TestWithParam<InPlaceCase> {};

// The writes of the test, run as the user the folder refuses: an ordinary user in front of a
// read-only folder, this process in front of an immutable one.
int runRefused(Refusal refusal, const std::function<int()>& fn) {
    return refusal == Refusal::ReadOnlyFolder ? OrdinaryUser::run(fn) : fn();
}

TEST_P(WriteInPlace, AWritableFileInAFolderThatRefusesTheTemporaryFileIsWrittenInPlace) {
    TempDir dir;
    const QString folder = dir.file(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/t.INI");
    TempDir::writeBytes(path, original);
    ASSERT_EQ(::chmod(native(path).constData(), 0640), 0);
    const StateHome state(dir.file(QStringLiteral("state")));
    const ino_t inode = statusOf(path).st_ino;

    struct Unlock {
        QString folder;
        ~Unlock() {
            setImmutable(folder, false);
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        }
    } unlock{folder};
    if (GetParam().refusal == Refusal::ReadOnlyFolder) {
        OrdinaryUser::own(dir.path());
        ASSERT_EQ(::chmod(native(folder).constData(), 0555), 0);
    } else if (!setImmutable(folder, true)) {
        GTEST_SKIP() << "this file system or process cannot make a folder immutable";
    }

    const int result = runRefused(GetParam().refusal, [&] {
        ProfileFile file(path);
        // The folder really refuses the temporary file: a new file cannot be made in it.
        if (ProfileFile(folder + QStringLiteral("/new.INI")).write("A", "k", "1"))
            return 10;
        if (!file.writeAll({{"A", "k", "2"}, {"B", "big", QByteArray(3000, 'x')}}))
            return 11;
        // A journal that cannot be written (here: too big) stops the write before the file.
        FileSizeLimit limit(4000);
        return file.writeAll({{"B", "big", QByteArray(5000, 'y')}}) ? 12 : 0;
    });
    EXPECT_EQ(result, 0);

    EXPECT_EQ(TempDir::readBytes(path),
              "; by hand\r\n[A]\r\nk=2\r\n[B]\r\nbig=" + QByteArray(3000, 'x') + "\r\n");
    EXPECT_EQ(statusOf(path).st_ino, inode);
    EXPECT_EQ(statusOf(path).st_mode & 07777, 0640u);
    EXPECT_EQ(entriesOf(folder), std::vector<QString>{QStringLiteral("t.INI")});
    EXPECT_EQ(entriesOf(state.journalFolder()), std::vector<QString>{});
}

INSTANTIATE_TEST_SUITE_P(Refusals, WriteInPlace,
                         testing::Values(InPlaceCase{"read_only_folder", Refusal::ReadOnlyFolder},
                                         InPlaceCase{"immutable_folder", Refusal::ImmutableFolder}));

TEST(WriteInPlaceRefusals, WithoutAStateFolderOrAWritableFileNothingIsWritten) {
    TempDir dir;
    const QString folder = dir.file(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/t.INI");
    TempDir::writeBytes(path, original);
    // The state folder cannot be made: its parent is a file.
    TempDir::writeBytes(dir.file(QStringLiteral("state")), "x");
    const StateHome state(dir.file(QStringLiteral("state/sub")));
    OrdinaryUser::own(dir.path());
    ASSERT_EQ(::chmod(native(folder).constData(), 0555), 0);

    EXPECT_EQ(OrdinaryUser::run([&] { return ProfileFile(path).write("A", "k", "2") ? 1 : 0; }), 0);
    ASSERT_EQ(::chmod(native(path).constData(), 0444), 0);
    EXPECT_EQ(OrdinaryUser::run([&] {
                  qputenv("XDG_STATE_HOME", native(dir.file(QStringLiteral("ok"))));
                  return ProfileFile(path).write("A", "k", "2") ? 1 : 0;
              }),
              0);
    EXPECT_EQ(TempDir::readBytes(path), original);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("ok/tivoket")))); // no journal begun
}

// The settings file t.INI with its journal as a write in place of next over its content leaves
// it, in a private state folder of the test.
struct CutSave {
    TempDir dir;
    StateHome state{dir.file(QStringLiteral("state"))};
    QString path = dir.file(QStringLiteral("t.INI"));
    QString journal;

    CutSave(const QByteArray& old, const QByteArray& next) {
        TempDir::writeBytes(path, old);
        journal = QFile::decodeName(AtomicFile::journalPath(native(path)));
        EXPECT_TRUE(QDir().mkpath(state.journalFolder()));
        EXPECT_EQ(::chmod(native(state.journalFolder()).constData(), 0700), 0);
        bytes = AtomicFile::journalOf(AtomicFile::resolve(native(path)), old, next);
    }
    void plant() const { TempDir::writeBytes(journal, bytes); }
    bool journalLeft() const {
        struct stat st {};
        return ::lstat(native(journal).constData(), &st) == 0;
    }

    QByteArray bytes;
};

// Writes over the file's bytes without making a new file, as a cut write or an editor that
// saves in place does.
void writeOver(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(bytes), bytes.size());
    ASSERT_TRUE(f.resize(bytes.size()));
}

// Journals put where the user's own would be, as someone else could: none is applied, each is
// left as it is and named on standard error. Giving files to another user needs root.
TEST(InterruptedSaveJournal, OnlyAJournalThatCanBeNobodyElsesIsApplied) {
    if (!OrdinaryUser::testsRunAsRoot())
        GTEST_SKIP() << "planting files of another user needs root";
    const QByteArray planted = "[OPTION]\r\nPrg=/tmp/evil\r\nPrgOnOff=0\r\n";
    const uid_t other = OrdinaryUser::nobody;
    using Plant = std::function<void(const CutSave&)>;
    const auto chownTo = [](const QString& path, uid_t uid) {
        ASSERT_EQ(::lchown(native(path).constData(), uid, uid), 0);
    };
    struct Case {
        const char* name;
        Plant plant;
        bool applied;
    };
    const Case cases[] = {
        {"the user's own, in the user's private folder", [](const CutSave& c) { c.plant(); }, true},
        {"another user's",
         [&](const CutSave& c) {
             c.plant();
             chownTo(c.journal, other);
         },
         false},
        {"in the user's folder that others may write",
         [](const CutSave& c) {
             c.plant();
             ASSERT_EQ(::chmod(native(c.state.journalFolder()).constData(), 0777), 0);
         },
         false},
        {"in another user's folder that others may write",
         [&](const CutSave& c) {
             c.plant();
             chownTo(c.state.journalFolder(), other);
             ASSERT_EQ(::chmod(native(c.state.journalFolder()).constData(), 0777), 0);
         },
         false},
        {"in another user's private folder",
         [&](const CutSave& c) {
             c.plant();
             chownTo(c.state.journalFolder(), other);
         },
         false},
        {"another user's link to his own file",
         [&](const CutSave& c) {
             const QString his = c.dir.file(QStringLiteral("his.journal"));
             TempDir::writeBytes(his, c.bytes);
             chownTo(his, other);
             ASSERT_EQ(::symlink(native(his).constData(), native(c.journal).constData()), 0);
             chownTo(c.journal, other);
         },
         false},
        {"the user's own link",
         [](const CutSave& c) {
             const QString mine = c.dir.file(QStringLiteral("mine.journal"));
             TempDir::writeBytes(mine, c.bytes);
             ASSERT_EQ(::symlink(native(mine).constData(), native(c.journal).constData()), 0);
         },
         false},
        {"a hard link",
         [](const CutSave& c) {
             c.plant();
             ASSERT_EQ(::link(native(c.journal).constData(),
                              native(c.dir.file(QStringLiteral("second"))).constData()),
                       0);
         },
         false},
        {"one of another file",
         [&](const CutSave& c) {
             AtomicFile::Target elsewhere = AtomicFile::resolve(native(c.path));
             elsewhere.path = native(c.dir.file(QStringLiteral("other.INI")));
             TempDir::writeBytes(c.journal, AtomicFile::journalOf(elsewhere, original, planted));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CutSave cut(original, planted);
        c.plant(cut);
        if (HasFatalFailure())
            return;

        SettingsFile settings(cut.path);
        const SettingsFile::InterruptedSave result = settings.finishInterruptedSave();
        EXPECT_TRUE(result.rescueCopy.isEmpty());
        if (c.applied) {
            EXPECT_EQ(TempDir::readBytes(cut.path), planted);
            EXPECT_FALSE(cut.journalLeft());
            EXPECT_TRUE(result.problems.isEmpty());
        } else {
            EXPECT_EQ(TempDir::readBytes(cut.path), original);
            EXPECT_TRUE(cut.journalLeft());
            ASSERT_EQ(result.problems.size(), 1);
            EXPECT_TRUE(result.problems.front().contains(cut.journal))
                << result.problems.front().toStdString();
            EXPECT_EQ(settings.readString("OPTION", "Prg"), QByteArray());
        }
    }
}

// Writes over the file with write until its change time has moved on from before: a change by
// hand comes later than the save that was cut, even where the clock's ticks are coarse.
void changeLater(const QString& path, const struct stat& before, const std::function<void()>& write) {
    for (int i = 0; i < 100000; ++i) {
        write();
        const struct stat now = statusOf(path);
        if (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
            return;
    }
    ADD_FAILURE() << "the file's change time does not move";
}

// A journal is applied only to its file as the cut write left it; a file changed since stays
// as it is, and the journal's content goes to a rescue copy that the user is told of. The
// contents span several steps of the write, the new one longer than the old.
TEST(InterruptedSaveJournal, AFileChangedSinceTheCutSaveIsNeverOverwritten) {
    const auto text = [](char c, qsizetype n) { return "[A]\r\nk=" + QByteArray(n, c) + "\r\n"; };
    const QByteArray old = text('o', 2 * AtomicFile::InPlaceStep + 500);
    const QByteArray next = text('n', 3 * AtomicFile::InPlaceStep + 200);
    const QByteArray handEdit = text('h', 100);
    const QByteArray afterOneStep = next.left(AtomicFile::InPlaceStep) + old.mid(AtomicFile::InPlaceStep);
    enum Outcome { Applied, SetAside, LeftAlone };
    struct Case {
        const char* name;
        std::function<void(const QString& path)> since;
        std::optional<QByteArray> file; // nullopt: no file
        Outcome outcome;
    };
    const Case cases[] = {
        {"not written yet", [](const QString&) {}, next, Applied},
        {"killed in its first step before it copied a byte, the file's change time stamped",
         [&](const QString& p) { changeLater(p, statusOf(p), [&] { writeOver(p, old); }); }, next, Applied},
        {"cut after its first step", [&](const QString& p) { writeOver(p, afterOneStep); }, next, Applied},
        {"cut after a step past the old content's end",
         [&](const QString& p) { writeOver(p, next.left(3 * AtomicFile::InPlaceStep)); }, next, Applied},
        {"written, the journal not yet removed", [&](const QString& p) { writeOver(p, next); }, next,
         Applied},
        {"cut inside a step, which the write never leaves",
         [&](const QString& p) { writeOver(p, next.left(100) + old.mid(100)); },
         next.left(100) + old.mid(100), SetAside},
        {"shortened by hand after the cut save",
         [&](const QString& p) { writeOver(p, next.left(old.size() + 112)); }, next.left(old.size() + 112),
         SetAside},
        {"put back to its old content by hand",
         [&](const QString& p) {
             // Later than a write killed at its first step can have stamped the file.
             const struct stat journal = statusOf(QFile::decodeName(AtomicFile::journalPath(native(p))));
             const auto since = [&] {
                 struct timespec now {};
                 ::clock_gettime(CLOCK_REALTIME, &now);
                 return (now.tv_sec - journal.st_ctim.tv_sec) * 1000000000LL + now.tv_nsec -
                        journal.st_ctim.tv_nsec;
             };
             while (since() <= (AtomicFile::CutWriteStampSeconds + 1) * 1000000000LL)
                 ::usleep(50 * 1000);
             const struct stat before = statusOf(p);
             changeLater(p, before, [&] {
                 writeOver(p, afterOneStep);
                 writeOver(p, old);
             });
         },
         old, SetAside},
        {"edited by hand in place", [&](const QString& p) { writeOver(p, handEdit); }, handEdit, SetAside},
        {"cut, then edited by hand",
         [&](const QString& p) {
             writeOver(p, afterOneStep);
             writeOver(p, handEdit);
         },
         handEdit, SetAside},
        {"replaced by a file of the old text",
         [&](const QString& p) {
             const QString other = p + QStringLiteral(".new");
             TempDir::writeBytes(other, old);
             ASSERT_EQ(::rename(native(other).constData(), native(p).constData()), 0);
         },
         old, SetAside},
        {"removed", [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); }, std::nullopt, SetAside},
        {"made read-only (even root leaves it)",
         [](const QString& p) { ASSERT_EQ(::chmod(native(p).constData(), 0444), 0); }, old, LeftAlone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CutSave cut(old, next);
        cut.plant();
        c.since(cut.path);
        if (HasFatalFailure())
            return;

        const SettingsFile::InterruptedSave result = SettingsFile(cut.path).finishInterruptedSave();
        if (c.file)
            EXPECT_EQ(TempDir::readBytes(cut.path), *c.file);
        else
            EXPECT_FALSE(QFileInfo::exists(cut.path));
        EXPECT_EQ(cut.journalLeft(), c.outcome == LeftAlone);
        if (c.outcome == SetAside) {
            ASSERT_FALSE(result.rescueCopy.isEmpty());
            EXPECT_EQ(QFileInfo(result.rescueCopy).absolutePath(), cut.state.journalFolder());
            EXPECT_EQ(TempDir::readBytes(result.rescueCopy), next);
            ASSERT_EQ(result.problems.size(), 1);
            EXPECT_TRUE(result.problems.front().contains(result.rescueCopy));
        } else {
            EXPECT_TRUE(result.rescueCopy.isEmpty());
            EXPECT_EQ(result.problems.size(), c.outcome == LeftAlone ? 1 : 0);
        }
    }
}

// A damaged journal is left as it is and named, and the start goes on: no number of its
// header is taken before it is checked against the journal's real size.
TEST(InterruptedSaveJournal, ADamagedJournalIsLeftAloneAndNamed) {
    const QByteArray next = "[A]\r\nk=new\r\n";
    const CutSave cut(original, next);
    const qsizetype headerEnd = cut.bytes.indexOf('\n', cut.bytes.indexOf('\n') + 1);
    const QByteArray magic = cut.bytes.left(cut.bytes.indexOf('\n') + 1);
    const QList<QByteArray> header = cut.bytes.sliced(magic.size(), headerEnd - magic.size()).split(' ');
    const QByteArray body = cut.bytes.sliced(headerEnd + 1);
    const auto withHeader = [&](const QByteArray& line, const QByteArray& rest) {
        return magic + line + "\n" + rest;
    };
    const QByteArray tail = header.mid(3).join(' ');
    const QByteArray max = "9223372036854775807";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"lengths that wrap around", withHeader(max + " " + max + " 5 1 1 00", "abc")},
        {"lengths that wrap to the body's size", withHeader(max + " " + max + " 5 " + tail, body.left(3))},
        {"one length far past the end", withHeader(header[0] + " " + max + " 0 " + tail, body)},
        {"a negative length", withHeader("-1 " + header[1] + " " + header[2] + " " + tail, body)},
        {"lengths one short of the body",
         withHeader(header[0] + " " + header[1] + " " + QByteArray::number(header[2].toLongLong() - 1) + " " +
                        tail,
                    body)},
        {"a length that is no number", withHeader("x " + header[1] + " " + header[2] + " " + tail, body)},
        {"a length with a sign",
         withHeader("+" + header[0] + " " + header[1] + " " + header[2] + " " + tail, body)},
        {"a device with bytes behind it",
         withHeader(header.mid(0, 4).join(' ') + QByteArray(3, '\0') + " " + header.mid(4).join(' '), body)},
        {"too few fields", withHeader(header[0] + " " + header[1], body)},
        {"no end of the header", magic + header[0]},
        {"another checksum", withHeader(header.mid(0, 8).join(' ') + " " + QByteArray(64, '0'), body)},
        {"a step of nothing, its checksum right",
         [&] {
             AtomicFile::JournalEntry entry;
             EXPECT_TRUE(AtomicFile::readJournal(cut.bytes, entry));
             entry.step = 0;
             return AtomicFile::journalBytes(entry);
         }()},
        {"cut in its body", cut.bytes.chopped(3)},
        {"only the first line", magic},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir::writeBytes(cut.journal, c.bytes);
        const SettingsFile::InterruptedSave result = SettingsFile(cut.path).finishInterruptedSave();
        EXPECT_EQ(TempDir::readBytes(cut.path), original);
        EXPECT_EQ(TempDir::readBytes(cut.journal), c.bytes);
        EXPECT_TRUE(result.rescueCopy.isEmpty());
        ASSERT_EQ(result.problems.size(), 1);
        EXPECT_TRUE(result.problems.front().contains(cut.journal)) << result.problems.front().toStdString();
    }
    // The same journal undamaged is finished.
    TempDir::writeBytes(cut.journal, cut.bytes);
    EXPECT_TRUE(SettingsFile(cut.path).finishInterruptedSave().problems.isEmpty());
    EXPECT_EQ(TempDir::readBytes(cut.path), next);
}

// Where the state folder is not private, a write in place does not begin: no journal goes
// there, the save fails and the file keeps its content.
TEST(InterruptedSaveJournal, AWriteInPlaceNeedsAPrivateStateFolder) {
    for (const uid_t folderOwner :
         {OrdinaryUser::testsRunAsRoot() ? OrdinaryUser::nobody : ::geteuid(), uid_t(0)}) {
        if (folderOwner == 0 && !OrdinaryUser::testsRunAsRoot())
            continue;
        SCOPED_TRACE(folderOwner == 0 ? "root's folder" : "the user's own folder");
        TempDir dir;
        const QString folder = dir.file(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/t.INI");
        TempDir::writeBytes(path, original);
        const StateHome state(dir.file(QStringLiteral("state")));
        ASSERT_TRUE(QDir().mkpath(state.journalFolder()));
        OrdinaryUser::own(dir.path());
        ASSERT_EQ(::lchown(native(state.journalFolder()).constData(), folderOwner, folderOwner), 0);
        ASSERT_EQ(::chmod(native(state.journalFolder()).constData(), 0777), 0);
        ASSERT_EQ(::chmod(native(folder).constData(), 0555), 0);

        EXPECT_EQ(OrdinaryUser::run([&] { return ProfileFile(path).write("A", "k", "2") ? 1 : 0; }), 0);
        ::chmod(native(folder).constData(), 0755);
        EXPECT_EQ(TempDir::readBytes(path), original);
        EXPECT_EQ(entriesOf(state.journalFolder()), std::vector<QString>{});
    }
}

TEST(InterruptedSaveJournal, AFileIsAsACutWriteLeftItOnlyAfterOneOfTheWritesSteps) {
    using AtomicFile::CutWrite;
    // Steps of 2 bytes: "ABCDE" over "abcdefg" leaves "abcdefg", "ABcdefg", "ABCDefg",
    // "ABCDEfg", then "ABCDE"; "ABCDEFG" over "abc" leaves "abc", "ABc", "ABCD", "ABCDEF".
    struct Case {
        const char* file;
        const char* old;
        const char* now;
        CutWrite state;
    };
    const Case cases[] = {
        {"abcdefg", "abcdefg", "ABCDE", CutWrite::Untouched},
        {"ABcdefg", "abcdefg", "ABCDE", CutWrite::Cut},
        {"ABCDefg", "abcdefg", "ABCDE", CutWrite::Cut},
        {"ABCDEfg", "abcdefg", "ABCDE", CutWrite::Cut}, // every step done, the cut to length not
        {"ABCDE", "abcdefg", "ABCDE", CutWrite::Done},
        {"ABCdefg", "abcdefg", "ABCDE", CutWrite::Other}, // within a step
        {"aBcdefg", "abcdefg", "ABCDE", CutWrite::Other}, // the old content put back, cut
        {"ABCD", "abcdefg", "ABCDE", CutWrite::Other},
        {"ABc", "abc", "ABCDEFG", CutWrite::Cut},
        {"ABCD", "abc", "ABCDEFG", CutWrite::Cut},
        {"ABCDEF", "abc", "ABCDEFG", CutWrite::Cut},
        {"ABCDE", "abc", "ABCDEFG", CutWrite::Other}, // shortened by hand: longer than the old
        {"ABC", "abc", "ABCDEFG", CutWrite::Other},
        {"abcd", "abc", "ABCDEFG", CutWrite::Other},
        {"abc", "abc", "ABCDEFG", CutWrite::Untouched},
        {"aBc", "abc", "aBCDEFG", CutWrite::Cut}, // a step that wrote the bytes that were there
        {"abc", "abc", "", CutWrite::Untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " of " + c.now + " over " + c.old);
        EXPECT_EQ(AtomicFile::cutWriteState(c.file, c.old, c.now, 2), c.state);
    }
}

TEST(WriteInPlaceJournal, EachFileHasAJournalOfItsOwnInTheStateFolder) {
    TempDir dir;
    const StateHome state(dir.file(QStringLiteral("state")));
    const QByteArray a = AtomicFile::journalPath("/opt/a/tivoket.INI");
    const QByteArray b = AtomicFile::journalPath("/opt/b/tivoket.INI");
    EXPECT_NE(a, b);
    EXPECT_EQ(QFileInfo(QFile::decodeName(a)).absolutePath(), dir.file(QStringLiteral("state/tivoket")));
}

// Links: root can give a link to another user, so these run as root only.
TEST(ProfileFileLinks, ALinkIsFollowedOnlyWhenThisUserOrRootOwnsIt) {
    if (!OrdinaryUser::testsRunAsRoot())
        GTEST_SKIP() << "making a link of another user needs root";
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, uid_t>> chain; // links from the settings path on
        bool followed;
    };
    const Case cases[] = {
        {"own link", {{"t.INI", 0}}, true},
        {"own chain", {{"t.INI", 0}, {"hop", 0}}, true},
        {"link of another user", {{"t.INI", OrdinaryUser::nobody}}, false},
        {"own link to a link of another user", {{"t.INI", 0}, {"hop", OrdinaryUser::nobody}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString real = dir.file(QStringLiteral("bashrc"));
        TempDir::writeBytes(real, "echo hi\n");
        for (std::size_t i = 0; i < c.chain.size(); ++i) {
            const QString link = dir.file(QString::fromUtf8(c.chain[i].first));
            const QString to = i + 1 < c.chain.size() ? QString::fromUtf8(c.chain[i + 1].first) : real;
            ASSERT_EQ(::symlink(native(to).constData(), native(link).constData()), 0);
            ASSERT_EQ(::lchown(native(link).constData(), c.chain[i].second, c.chain[i].second), 0);
        }
        ProfileFile file(dir.file(QStringLiteral("t.INI")));
        EXPECT_EQ(file.write("A", "k", "1"), c.followed);
        EXPECT_EQ(TempDir::readBytes(real),
                  c.followed ? QByteArray("echo hi\n[A]\r\nk=1\r\n") : QByteArray("echo hi\n"));
        EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("t.INI"))).isSymLink());
        EXPECT_EQ(entriesOf(dir.path()).size(), c.chain.size() + 1); // no temporary file left
    }
}

TEST(ProfileFileLinks, ADanglingLinkOfAnotherUserMakesNoFile) {
    if (!OrdinaryUser::testsRunAsRoot())
        GTEST_SKIP() << "making a link of another user needs root";
    TempDir dir;
    const QString target = dir.file(QStringLiteral("planted"));
    const QString link = dir.file(QStringLiteral("t.INI"));
    ASSERT_EQ(::symlink(native(target).constData(), native(link).constData()), 0);
    ASSERT_EQ(::lchown(native(link).constData(), OrdinaryUser::nobody, OrdinaryUser::nobody), 0);
    EXPECT_FALSE(ProfileFile(link).write("A", "k", "1"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

// What another user could put in the way of the reads: nothing of his file reaches the grids,
// the options, a save or a rescue copy, as if the file could not be read; a save is refused.
TEST(ProfileFileLinks, ReadsRefuseWhatWritesRefuse) {
    if (!OrdinaryUser::testsRunAsRoot())
        GTEST_SKIP() << "making files of another user needs root";
    const QByteArray his = "[SUN]\r\n1-ti=his\r\n[OPTION]\r\nPrg=/home/him/evil\r\nPrgOnOff=0\r\nmin=3\r\n";
    const uid_t other = OrdinaryUser::nobody;
    struct Case {
        const char* name;
        const char* folderMode; // of the folder the file is in: "own", "shared"
        bool hisFile;           // the file belongs to the other user
        bool hisLink;           // the settings path is the other user's link (else the user's own)
        bool hop;               // the link leads through a second link of the other user
        bool trusted;
    };
    const Case cases[] = {
        {"the user's own link to his own file", "own", false, false, false, true},
        {"another user's link to his file", "own", true, true, false, false},
        {"the user's own link into a shared folder, to another user's file", "shared", true, false, false,
         false},
        {"the user's own link into a shared folder, to his own file there", "shared", false, false, false,
         false},
        {"the user's own link to another user's link to his file", "own", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString folder = dir.file(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString file = folder + QStringLiteral("/tivoket.INI");
        TempDir::writeBytes(file, his);
        if (c.hisFile) {
            ASSERT_EQ(::lchown(native(file).constData(), other, other), 0);
        }
        if (QByteArray(c.folderMode) == "shared") {
            ASSERT_EQ(::chmod(native(folder).constData(), 01777), 0);
        }
        QString to = file;
        if (c.hop) {
            to = dir.file(QStringLiteral("hop"));
            ASSERT_EQ(::symlink(native(file).constData(), native(to).constData()), 0);
            ASSERT_EQ(::lchown(native(to).constData(), other, other), 0);
        }
        const QString path = dir.file(QStringLiteral("t.INI"));
        ASSERT_EQ(::symlink(native(to).constData(), native(path).constData()), 0);
        if (c.hisLink) {
            ASSERT_EQ(::lchown(native(path).constData(), other, other), 0);
        }

        SettingsFile settings(path);
        Schedule schedule;
        EXPECT_EQ(loadSchedule(settings, schedule), c.trusted);
        EXPECT_EQ(schedule.list(1).cell(1, 3), c.trusted ? QByteArray("his") : QByteArray());
        EXPECT_EQ(settings.readString("OPTION", "Prg"),
                  c.trusted ? QByteArray("/home/him/evil") : QByteArray());
        EXPECT_EQ(settings.readString("OPTION", "min", "10"), c.trusted ? QByteArray("3") : QByteArray("10"));
        SettingsFile::Batch batch;
        batch.writeString("SUN", "2-ti", "mine");
        EXPECT_EQ(settings.contentWith(batch).contains("evil"), c.trusted); // a rescue copy's content
        if (c.trusted) {
            EXPECT_NO_THROW(settings.commit(batch));
        } else {
            EXPECT_THROW(settings.commit(batch), SettingsWriteError);
            EXPECT_EQ(TempDir::readBytes(file), his);
        }
    }
}

// Every component of the settings path is checked as the path is walked: a link anywhere on the
// way is followed only when it is the user's or root's, and every folder on the way must be
// the user's or root's, whatever it leads to. Reads refuse exactly what writes refuse.
TEST(SettingsPathWalk, EveryComponentOfThePathIsChecked) {
    if (!OrdinaryUser::testsRunAsRoot())
        GTEST_SKIP() << "making links and folders of another user needs root";
    const uid_t other = OrdinaryUser::nobody;
    const QByteArray mine = "[OPTION]\r\nPrg=mine\r\n";
    const QByteArray his = "[OPTION]\r\nPrg=/tmp/evil\r\nPrgOnOff=0\r\n";
    // In the case's folder: home/tivoket.INI, the user's; his/tivoket.INI in the other user's
    // folder his.
    struct Layout {
        TempDir dir;
        QString at(const char* name) const { return dir.file(QString::fromUtf8(name)); }
        void folder(const char* name, mode_t mode, uid_t owner = 0) const {
            ASSERT_TRUE(QDir().mkpath(at(name)));
            ASSERT_EQ(::chmod(native(at(name)).constData(), mode), 0);
            ASSERT_EQ(::lchown(native(at(name)).constData(), owner, owner), 0);
        }
        void link(const char* name, const char* to, uid_t owner = 0) const {
            ASSERT_EQ(::symlink(to, native(at(name)).constData()), 0);
            ASSERT_EQ(::lchown(native(at(name)).constData(), owner, owner), 0);
        }
    };
    struct Case {
        const char* name;
        std::function<void(const Layout&)> make;
        const char* path; // the settings path in the case's folder
        bool trusted;
    };
    const Case cases[] = {
        {"the user's own links all the way, through a folder anyone may write",
         [](const Layout& l) {
             l.folder("ww", 0777);
             l.link("ww/d", "../home");
             l.folder("app", 0755);
             l.link("app/tivoket.INI", "../ww/d/tivoket.INI");
         },
         "app/tivoket.INI", true},
        {"another user's link inside the target of the user's own link",
         [&](const Layout& l) {
             l.folder("ww", 0777);
             l.link("ww/d", "../home", other);
             l.folder("app", 0755);
             l.link("app/tivoket.INI", "../ww/d/tivoket.INI");
         },
         "app/tivoket.INI", false},
        {"another user's link as a folder of the path itself",
         [&](const Layout& l) { l.link("d", "home", other); }, "d/tivoket.INI", false},
        {"another user's link to his own folder", [&](const Layout& l) { l.link("d", "his", other); },
         "d/tivoket.INI", false},
        {"the user's own link to the other user's folder", [](const Layout& l) { l.link("d", "his"); },
         "d/tivoket.INI", false},
        {"a folder of the other user on the way, even if closed to others",
         [&](const Layout& l) {
             l.folder("theirs/sub", 0755);
             ASSERT_EQ(::lchown(native(l.at("theirs")).constData(), other, other), 0);
             ASSERT_TRUE(QFile::copy(l.at("home/tivoket.INI"), l.at("theirs/sub/tivoket.INI")));
         },
         "theirs/sub/tivoket.INI", false},
        {"the user's own links with .. and . in them",
         [](const Layout& l) {
             l.folder("a/b", 0755);
             l.link("a/b/up", "../../home/.");
             l.link("a/t.INI", "./b/up/../home/tivoket.INI");
         },
         "a/t.INI", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Layout l;
        l.folder("home", 0755);
        TempDir::writeBytes(l.at("home/tivoket.INI"), mine);
        l.folder("his", 0755, other);
        TempDir::writeBytes(l.at("his/tivoket.INI"), his);
        ASSERT_EQ(::lchown(native(l.at("his/tivoket.INI")).constData(), other, other), 0);
        c.make(l);
        if (HasFatalFailure())
            return;

        const QString path = l.at(c.path);
        SettingsFile settings(path);
        EXPECT_EQ(settings.readString("OPTION", "Prg"), c.trusted ? QByteArray("mine") : QByteArray());
        ProfileFile::Snapshot snapshot;
        EXPECT_EQ(settings.load(snapshot), c.trusted ? ProfileFile::Load::Ok : ProfileFile::Load::Refused);
        EXPECT_EQ(ProfileFile(path).write("OPTION", "min", "5"), c.trusted);
        EXPECT_EQ(TempDir::readBytes(l.at("his/tivoket.INI")), his);
        if (!c.trusted)
            EXPECT_EQ(TempDir::readBytes(l.at("home/tivoket.INI")), mine);
        else
            EXPECT_EQ(SettingsFile(l.at("home/tivoket.INI")).readString("OPTION", "min"), QByteArray("5"));
    }
}

// After the walk, the reads, the temporary file, its rename and the write in place go to the
// folder that was checked, whatever is put in its place meanwhile.
TEST(SettingsPathWalk, LaterStepsStayInTheFolderThatWasChecked) {
    TempDir dir;
    const StateHome state(dir.file(QStringLiteral("state")));
    const QString folder = dir.file(QStringLiteral("home"));
    const QString moved = dir.file(QStringLiteral("moved"));
    const QString path = folder + QStringLiteral("/t.INI");
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "through a temporary file");
        ASSERT_TRUE(QDir().mkpath(folder));
        TempDir::writeBytes(path, original);
        const AtomicFile::Target target = AtomicFile::resolve(native(path));
        ASSERT_TRUE(target.trusted() && target.exists);
        // The checked folder moves away; another folder with another file takes its name.
        ASSERT_EQ(::rename(native(folder).constData(), native(moved).constData()), 0);
        ASSERT_TRUE(QDir().mkpath(folder));
        TempDir::writeBytes(path, "[A]\r\nk=planted\r\n");
        // A folder that refuses the temporary file: the write goes in place.
        if (inPlace && !setImmutable(moved, true))
            GTEST_SKIP() << "this file system or process cannot make a folder immutable";

        QByteArray read;
        EXPECT_EQ(AtomicFile::readWhole(target, read), AtomicFile::ReadResult::Ok);
        EXPECT_EQ(read, original);
        EXPECT_TRUE(AtomicFile::mayWrite(target));
        EXPECT_TRUE(AtomicFile::replace(target, "[A]\r\nk=2\r\n", original));
        if (inPlace)
            setImmutable(moved, false);
        EXPECT_EQ(TempDir::readBytes(moved + QStringLiteral("/t.INI")), QByteArray("[A]\r\nk=2\r\n"));
        EXPECT_EQ(TempDir::readBytes(path), QByteArray("[A]\r\nk=planted\r\n"));
        EXPECT_EQ(entriesOf(moved), std::vector<QString>{QStringLiteral("t.INI")});
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir(moved).removeRecursively());
    }
}

// The id of a writer that is gone for certain: none is above pid_max. (The id of a child that
// has ended may be another process's by the time the save looks.)
qint64 deadProcess() {
    QFile max(QStringLiteral("/proc/sys/kernel/pid_max"));
    bool ok = max.open(QIODevice::ReadOnly);
    const qint64 limit = ok ? max.readAll().trimmed().toLongLong(&ok) : 0;
    return (ok ? limit : 4194304) + 1;
}

QString tag(qint64 pid) {
    return QString::number(pid, 36);
}

TEST(StaleTemporaryFiles, ASaveOrAStartRemovesOnlyTheLeftoversOfSavesThatCannotBeRunning) {
    const QString dead = tag(deadProcess());
    const QString live = tag(::getppid()); // the test runner, alive while the test runs
    struct Entry {
        QString name;
        bool old;  // last changed two hours ago
        bool kept; // after the save or the start
    };
    const std::vector<Entry> entries = {
        {QStringLiteral(".t.INI.tmp-") + dead, false, false},
        {QStringLiteral(".t.INI.tmp-") + dead + QStringLiteral("-5k2x"), false, false},
        {QStringLiteral(".t.INI.tmp-") + tag(::getpid()), false, false}, // this process saves one at a time
        {QStringLiteral(".t.INI.tmp-") + live, false, true},             // a save running now
        {QStringLiteral(".t.INI.tmp-") + live + QStringLiteral("-9q"), true, false},
        {QStringLiteral(".t.INI.tmp-zzzzzzzzzzzzzz"), false, false}, // no such process can exist
        {QStringLiteral(".other.INI.tmp-") + dead, false, true},     // another file's
        {QStringLiteral(".t.INI.tmp-x.tmp-") + dead, false, true},   // the file "t.INI.tmp-x"'s
        {QStringLiteral("t.INI.tmp-") + dead, false, true},          // not the program's pattern
        {QStringLiteral("notes.txt"), true, true},
    };
    for (const bool byStart : {false, true}) {
        SCOPED_TRACE(byStart ? "start" : "save");
        TempDir dir;
        const StateHome state(dir.file(QStringLiteral("state")));
        const QString path = dir.file(QStringLiteral("t.INI"));
        TempDir::writeBytes(path, original);
        std::vector<QString> expected = {QStringLiteral("state"), QStringLiteral("t.INI")};
        for (const Entry& e : entries) {
            TempDir::writeBytes(dir.file(e.name), "partial");
            if (e.old) {
                const timeval twoHoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
                ASSERT_EQ(::utimes(native(dir.file(e.name)).constData(), twoHoursAgo), 0);
            }
            if (e.kept)
                expected.push_back(e.name);
        }
        // A folder under the pattern is not the program's either.
        const QString folder = QStringLiteral(".t.INI.tmp-") + dead + QStringLiteral("-d");
        ASSERT_TRUE(QDir().mkdir(dir.file(folder)));
        expected.push_back(folder);
        std::sort(expected.begin(), expected.end());

        ProfileFile file(path);
        if (byStart)
            file.finishInterruptedSave();
        else
            ASSERT_TRUE(file.write("A", "k", "2"));
        EXPECT_EQ(entriesOf(dir.path()), expected);
    }
}

TEST(StaleTemporaryFiles, AStartRemovesAJournalLeftHalfWritten) {
    TempDir dir;
    const StateHome state(dir.file(QStringLiteral("state")));
    const QString path = dir.file(QStringLiteral("t.INI"));
    TempDir::writeBytes(path, original);
    const QString journal = QFile::decodeName(AtomicFile::journalPath(native(path)));
    ASSERT_TRUE(QDir().mkpath(state.journalFolder()));
    const QString temp = state.journalFolder() + QStringLiteral("/.") + QFileInfo(journal).fileName() +
                         QStringLiteral(".tmp-") + tag(deadProcess());
    TempDir::writeBytes(
        temp,
        AtomicFile::journalOf(AtomicFile::resolve(native(path)), original, "[A]\r\nk=new\r\n").chopped(4));
    ProfileFile(path).finishInterruptedSave();
    EXPECT_EQ(TempDir::readBytes(path), original);
    EXPECT_EQ(entriesOf(state.journalFolder()), std::vector<QString>{});
}

} // namespace
