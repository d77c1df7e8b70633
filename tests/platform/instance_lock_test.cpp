// The single-instance lock: one holder at a time, stale locks taken over, and a runtime
// folder that nobody else can have prepared.
#include "TempDir.h"

#include "platform/InstanceLock.h"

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

TEST(InstanceLockTest, NoFolderMeansNoGuard) {
    InstanceLock lock{QString()};
    EXPECT_EQ(lock.tryLock(), InstanceLock::Result::Unavailable);
}

TEST(InstanceLockTest, RuntimeFolderChoice) {
    TempDir dir;
    const unsigned uid = ::getuid();
    const QString own = dir.file(QStringLiteral("tivoket-%1").arg(uid));

    // XDG_RUNTIME_DIR wins when it is a folder.
    EXPECT_EQ(InstanceLock::runtimeFolderFor(dir.path(), QStringLiteral("/nonexistent"), uid), dir.path());

    // Otherwise a private folder under the temporary root, made with mode 0700.
    EXPECT_EQ(InstanceLock::runtimeFolderFor(dir.file(QStringLiteral("missing")), dir.path(), uid), own);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(InstanceLock::runtimeFolderFor(QString(), dir.path(), uid), own)
        << "an existing own folder is reused";

    // A folder others may enter, or a link planted in its place, is refused.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
    EXPECT_EQ(InstanceLock::runtimeFolderFor(QString(), dir.path(), uid), QString());
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QFile::link(dir.path(), own));
    EXPECT_EQ(InstanceLock::runtimeFolderFor(QString(), dir.path(), uid), QString());
    // Another user's folder is refused.
    QFile::remove(own);
    EXPECT_EQ(InstanceLock::runtimeFolderFor(QString(), dir.path(), uid + 1), QString());
}

} // namespace
