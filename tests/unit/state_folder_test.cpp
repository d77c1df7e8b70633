// The user's private state folder, and the rescue copy written there when the settings file
// refuses the last save.
#include "TempDir.h"

#include "platform/StateFolder.h"
#include "schedule/RescueCopy.h"
#include "schedule/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link is reported as itself and not as its target. A failed call gives 0, which
// none of the expected modes equals, so a missing file fails the check. The mask keeps the set-id
// and sticky bits along with the permissions, so an unexpected one shows too.
unsigned modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

TEST(StateFolderTest, PathFollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdgStateHome;
        const char* home;
        const char* expected;
    };
    // An absolute first value wins, and its trailing slash doesn't double the separator. A
    // relative one falls back to .local/state under the home folder. When the home folder is
    // relative as well, there is no usable base and the result is empty.
    const Case cases[] = {
        {"/srv/state", "/home/u", "/srv/state/tivoket"},
        {"/srv/state/", "/home/u", "/srv/state/tivoket"},
        {"", "/home/u", "/home/u/.local/state/tivoket"},
        {"relative/state", "/home/u", "/home/u/.local/state/tivoket"}, // relative: ignored
        {"", "", ""},
        {"", "relative", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdgStateHome) + " | " + c.home);
        EXPECT_EQ(StateFolder::pathFor(QString::fromUtf8(c.xdgStateHome), QString::fromUtf8(c.home)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(StateFolderTest, MadePrivateAndUsedOnlyWhenItIsTheUsersOwn) {
    TempDir dir;
    const unsigned uid = ::getuid();
    QString problem;

    // Missing parents are made too, each with mode 0700.
    const QString folder = dir.file(QStringLiteral("state/deeper/tivoket"));
    // An assertion that ends the test, because the later steps change the mode of this folder and
    // link to it.
    ASSERT_TRUE(StateFolder::makePrivate(folder, uid, &problem)) << problem.toStdString();
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(dir.file(QStringLiteral("state"))), 0700u);
    EXPECT_TRUE(StateFolder::makePrivate(folder, uid)) << "an existing private folder is used";

    // An own folder that others may only enter is tightened.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_TRUE(StateFolder::makePrivate(folder, uid));
    EXPECT_EQ(modeOf(folder), 0700u);

    struct Refused {
        const char* what;
        std::function<void()> prepare;
        unsigned uid;
    };
    // The lambdas below capture these locals by reference, so they must be declared before the
    // table and live as long as it does.
    const QString refused = dir.file(QStringLiteral("refused"));
    const QByteArray native = QFile::encodeName(refused);
    // The chmod after mkdir is needed because the umask cuts the mode given to mkdir: under 022,
    // 0777 would become 0755, which is tightened instead of refused. The last case keeps the
    // folder's real owner and asks for uid + 1, so no change of ownership, which needs privileges,
    // is required.
    const Refused cases[] = {
        {"others may write it", [&] { ::mkdir(native.constData(), 0700), ::chmod(native.constData(), 0777); },
         uid},
        {"a link to an own folder", [&] { QFile::link(folder, refused); }, uid},
        {"a regular file", [&] { TempDir::writeBytes(refused, "x"); }, uid},
        {"another user's folder", [&] { ::mkdir(native.constData(), 0700); }, uid + 1},
    };
    // Each round clears the path of what the round before left there. unlink removes a link or
    // file, rmdir an empty folder, and the call that doesn't fit simply fails. Otherwise the next
    // prepare would meet an existing entry and the old object would be tested again.
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(native.constData());
        ::rmdir(native.constData());
        c.prepare();
        // Without this, a message left from the previous case could satisfy the check for the
        // path.
        problem.clear();
        EXPECT_FALSE(StateFolder::makePrivate(refused, c.uid, &problem));
        EXPECT_TRUE(problem.contains(refused)) << problem.toStdString();
    }
    ::unlink(native.constData());
    ::rmdir(native.constData());
    EXPECT_EQ(modeOf(folder), 0700u) << "the link's target was not touched";
    // A relative path names a different folder for each working directory, so it is refused even
    // with the right user.
    EXPECT_FALSE(StateFolder::makePrivate(QStringLiteral("relative/folder"), uid));
}

TEST(RescueCopyTest, ANewPrivateFileEachTimeNeverWrittenOver) {
    TempDir dir;
    // A fixed time makes the file names predictable: each part is padded, so second 7 ends the
    // stamp as 195007.
    const QDateTime when(QDate(2026, 12, 22), QTime(19, 50, 7));
    // The test creates nothing at this path. Its base name and extension reappear in the rescue
    // file's name, while the folder comes from the first argument.
    const QString settings = QStringLiteral("/opt/tv/tivoket.INI");

    const QString first = RescueCopy::write(dir.path(), settings, "[SUN]\r\n1-ti=a\r\n", when);
    EXPECT_EQ(first, dir.file(QStringLiteral("tivoket-rescue-20261222-195007.INI")));
    EXPECT_EQ(TempDir::readBytes(first), QByteArray("[SUN]\r\n1-ti=a\r\n"));
    EXPECT_EQ(modeOf(first), 0600u);

    // The same second again, with a link planted under the next name: neither is written.
    const QString planted = dir.file(QStringLiteral("tivoket-rescue-20261222-195007-2.INI"));
    const QString victim = dir.file(QStringLiteral("victim"));
    TempDir::writeBytes(victim, "keep");
    // The link points to an existing file, so a write that followed it would replace "keep". The
    // name ending in -2 counts as taken and the copy goes to -3.
    ASSERT_TRUE(QFile::link(victim, planted));
    const QString third = RescueCopy::write(dir.path(), settings, "second", when);
    EXPECT_EQ(third, dir.file(QStringLiteral("tivoket-rescue-20261222-195007-3.INI")));
    EXPECT_EQ(TempDir::readBytes(third), QByteArray("second"));
    EXPECT_EQ(TempDir::readBytes(first), QByteArray("[SUN]\r\n1-ti=a\r\n"));
    EXPECT_EQ(TempDir::readBytes(victim), QByteArray("keep"));

    QString problem;
    // The folder isn't created on demand: the call returns an empty path and reports the folder in
    // problem.
    EXPECT_TRUE(
        RescueCopy::write(dir.file(QStringLiteral("missing")), settings, "x", when, &problem).isEmpty());
    EXPECT_TRUE(problem.contains(QStringLiteral("missing"))) << problem.toStdString();
}

TEST(RescueCopyTest, ContentIsTheWholeFileAsTheSaveWouldLeaveIt) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("tivoket.INI"));
    TempDir::writeBytes(path, "; kept\r\n[OPTION]\r\nWave=chime.wav\r\n[SUN]\r\n1-ti=Old\r\n");
    SettingsFile settings(path);
    SettingsFile::Batch batch;
    // One key that exists and one whose section doesn't: the first is replaced on its own line,
    // the second brings a new section at the end. The comment line and the other section come
    // through unchanged.
    batch.writeString("SUN", "1-ti", "New");
    batch.writeInteger("MainForm", "Top", 30);
    EXPECT_EQ(
        settings.contentWith(batch),
        QByteArray("; kept\r\n[OPTION]\r\nWave=chime.wav\r\n[SUN]\r\n1-ti=New\r\n[MainForm]\r\nTop=30\r\n"));
    EXPECT_EQ(TempDir::readBytes(path),
              QByteArray("; kept\r\n[OPTION]\r\nWave=chime.wav\r\n[SUN]\r\n1-ti=Old\r\n"))
        << "nothing is written";

    // No regular file to start from: the batch alone (a FIFO is not opened, so nothing waits).
    QFile::remove(path);
    // Opening a FIFO for reading blocks until a writer appears, so an implementation that opened
    // it would hang here. The file is removed first because mkfifo fails on an existing name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The same SettingsFile object served the earlier call, so this also shows that the old file's
    // lines aren't carried over. The sections follow the order in which the batch was filled.
    EXPECT_EQ(settings.contentWith(batch), QByteArray("[SUN]\r\n1-ti=New\r\n[MainForm]\r\nTop=30\r\n"));
}

} // namespace
