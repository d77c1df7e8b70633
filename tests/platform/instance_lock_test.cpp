// The single-instance lock: one holder at a time, stale locks taken over, another user's lock
// file reported, and a lock folder that nobody else can have prepared.
#include "TempDir.h"

#include "desktop/InstanceLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(InstanceLockTest, OneHolderAtATimeAndFreeAgainAfterwards) {
    TempDir dir;
    auto first = std::make_unique<InstanceLock>(dir.path());
    EXPECT_EQ(first->tryLock(), InstanceLock::Result::Acquired);
    EXPECT_EQ(first->path(), dir.file(QStringLiteral("tivoket.lock")));

    InstanceLock second(dir.path());
    EXPECT_EQ(second.tryLock(), InstanceLock::Result::HeldByAnother);
    EXPECT_TRUE(QFile::exists(first->path())) << "the loser must leave the holder's lock alone";

    first.reset();
    EXPECT_EQ(second.tryLock(), InstanceLock::Result::Acquired);
}

TEST(InstanceLockTest, LockOfAProcessThatNoLongerRunsIsTakenOver) {
    TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);

    // What QLockFile writes: pid, program, host (machine and boot ids are optional).
    TempDir::writeBytes(dir.file(QStringLiteral("tivoket.lock")),
                        QByteArray::number(child) + "\ntivoket\n\n");
    InstanceLock lock(dir.path());
    EXPECT_EQ(lock.tryLock(), InstanceLock::Result::Acquired);
}

TEST(InstanceLockTest, AnOldLockOfALiveProcessStaysHeld) {
    // A lock file of this (running) process, days old and without a file lock on it, as on
    // a file system where the holder's flock does not reach us.
    TempDir dir;
    const QString path = dir.file(QStringLiteral("tivoket.lock"));
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    TempDir::writeBytes(path, QByteArray::number(QCoreApplication::applicationPid()) + '\n' + self.toUtf8() +
                                  "\n\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    f.close();

    InstanceLock lock(dir.path());
    EXPECT_EQ(lock.tryLock(), InstanceLock::Result::HeldByAnother);
}

TEST(InstanceLockTest, NoFolderMeansNoGuardAndSaysSo) {
    InstanceLock lock{QString()};
    EXPECT_EQ(lock.tryLock(), InstanceLock::Result::Unavailable);
    EXPECT_FALSE(lock.problem().isEmpty());
}

TEST(InstanceLockTest, ALockFileOfAnotherUserIsNoInstanceOfThisOneAndSaysSo) {
    TempDir dir;
    InstanceLock theirs(dir.path());
    ASSERT_EQ(theirs.tryLock(), InstanceLock::Result::Acquired);

    // The live lock above, seen by a user who does not own it.
    InstanceLock mine(dir.path(), ::getuid() + 1);
    EXPECT_EQ(mine.tryLock(), InstanceLock::Result::Unavailable);
    EXPECT_TRUE(mine.problem().contains(QStringLiteral("another user"))) << mine.problem().toStdString();
    EXPECT_TRUE(mine.problem().contains(theirs.path())) << mine.problem().toStdString();
    EXPECT_TRUE(QFile::exists(theirs.path())) << "someone else's file is left alone";
}

TEST(InstanceLockTest, RuntimeFolderChoice) {
    TempDir dir;
    const unsigned uid = ::getuid();
    const QString runtime = dir.file(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkdir(runtime));
    const QString state = dir.file(QStringLiteral("state/tivoket"));
    const QByteArray nativeRuntime = QFile::encodeName(runtime);

    struct Case {
        const char* what;
        unsigned mode; // of the runtime folder
        QString xdgRuntimeDir;
        unsigned uid;
        QString expected;
    };
    const Case cases[] = {
        {"a private runtime folder of this user", 0700, runtime, uid, runtime},
        {"one that others may enter", 0755, runtime, uid, state},
        {"one that others may write", 0777, runtime, uid, state},
        {"another user's", 0700, runtime, uid + 1, QString()}, // and the state folder is not theirs either
        {"none", 0700, QString(), uid, state},
        {"a relative one", 0700, QStringLiteral("run"), uid, state},
        {"a missing one", 0700, dir.file(QStringLiteral("missing")), uid, state},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(nativeRuntime.constData(), c.mode), 0);
        QString problem;
        EXPECT_EQ(InstanceLock::runtimeFolderFor(c.xdgRuntimeDir, state, c.uid, &problem), c.expected);
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(problem.isEmpty());
        }
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(state).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the fallback is made private";

    // A state folder that others may write, or a link in its place, is refused too.
    ASSERT_TRUE(QDir(state).removeRecursively());
    ASSERT_TRUE(QFile::link(runtime, state));
    EXPECT_EQ(InstanceLock::runtimeFolderFor(QString(), state, uid), QString());
}

} // namespace
