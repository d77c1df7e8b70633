// The settings file on disk where folders and links are not simple: a folder that refuses the
// temporary file (the write in place and its journal), links of other users, leftovers of
// killed saves, and the user's state folder.
#include "platform/Journal.h"
#include "platform/ProfileFile.h"

#include "FileChecks.h"
#include "OrdinaryUser.h"
#include "TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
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

// XDG_STATE_HOME pointed at a folder of the test for as long as it lives.
class StateHome {
public:
    explicit StateHome(const QString& folder)
        : m_folder(folder), m_old(qgetenv("XDG_STATE_HOME")),
          m_had(qEnvironmentVariableIsSet("XDG_STATE_HOME")) {
        QDir().mkpath(folder);
        qputenv("XDG_STATE_HOME", native(folder));
    }
    ~StateHome() {
        if (m_had)
            qputenv("XDG_STATE_HOME", m_old);
        else
            qunsetenv("XDG_STATE_HOME");
    }
    QString journalFolder() const { return m_folder + QStringLiteral("/tivoket"); }

private:
    QString m_folder;
    QByteArray m_old;
    bool m_had;
};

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

// A journal as a write in place leaves it: lengths and checksum, the file's path, the content.
QByteArray journalFor(const QByteArray& path, const QByteArray& content) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(path);
    hash.addData(content);
    return "tivoket journal 1\n" + QByteArray::number(path.size()) + " " +
           QByteArray::number(content.size()) + " " + hash.result().toHex() + "\n" + path + content;
}

TEST(WriteInPlaceJournal, AStartPutsACompleteJournalIntoItsFileAndDropsAnyOther) {
    const QByteArray next = "[A]\r\nk=new\r\n";
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray& path)> journal;
        QByteArray after;
    };
    const Case cases[] = {
        {"complete", [&](const QByteArray& p) { return journalFor(p, next); }, next},
        {"an empty content", [&](const QByteArray& p) { return journalFor(p, {}); }, {}},
        {"cut short", [&](const QByteArray& p) { return journalFor(p, next).chopped(3); }, original},
        {"a byte changed", [&](const QByteArray& p) { return journalFor(p, next).replace("new", "nEw"); },
         original},
        {"of another file", [&](const QByteArray& p) { return journalFor(p + "x", next); }, original},
        {"not a journal", [&](const QByteArray&) { return next; }, original},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const StateHome state(dir.file(QStringLiteral("state")));
        const QString path = dir.file(QStringLiteral("t.INI"));
        TempDir::writeBytes(path, original);
        const QByteArray journal = AtomicFile::journalPath(native(path));
        ASSERT_TRUE(QDir().mkpath(state.journalFolder()));
        TempDir::writeBytes(QFile::decodeName(journal), c.journal(native(path)));

        ProfileFile(path).finishInterruptedSave();
        EXPECT_EQ(TempDir::readBytes(path), c.after);
        EXPECT_EQ(entriesOf(state.journalFolder()), std::vector<QString>{});
    }
}

TEST(WriteInPlaceJournal, AJournalOfAFileThatIsGoneIsDroppedWithoutMakingTheFile) {
    TempDir dir;
    const StateHome state(dir.file(QStringLiteral("state")));
    const QString path = dir.file(QStringLiteral("t.INI"));
    ASSERT_TRUE(QDir().mkpath(state.journalFolder()));
    TempDir::writeBytes(QFile::decodeName(AtomicFile::journalPath(native(path))),
                        journalFor(native(path), "[A]\r\n"));
    ProfileFile(path).finishInterruptedSave();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(entriesOf(state.journalFolder()), std::vector<QString>{});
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

pid_t deadProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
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
    TempDir::writeBytes(temp, journalFor(native(path), "[A]\r\nk=new\r\n").chopped(4));
    ProfileFile(path).finishInterruptedSave();
    EXPECT_EQ(TempDir::readBytes(path), original);
    EXPECT_EQ(entriesOf(state.journalFolder()), std::vector<QString>{});
}

} // namespace
