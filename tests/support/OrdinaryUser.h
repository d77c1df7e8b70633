// Runs a piece of a test as an ordinary user. File permissions mean nothing to root, and the
// tests may run as root: then the piece runs in a child process that has become the user
// nobody, and own() hands the test's files to that user first. Run as anyone else, the child
// keeps the user it has.
#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OrdinaryUser {

constexpr uid_t nobody = 65534;

inline bool testsRunAsRoot() {
    return ::geteuid() == 0;
}

// Gives path and everything under it to the user the child runs as (links themselves, not
// what they point to).
inline void own(const QString& path) {
    if (!testsRunAsRoot())
        return;
    EXPECT_EQ(::lchown(QFile::encodeName(path).constData(), nobody, nobody), 0) << path.toStdString();
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_EQ(::lchown(QFile::encodeName(it.next()).constData(), nobody, nobody), 0);
}

// In a child process: becomes the ordinary user (when root). False when that failed.
inline bool becomeOrdinaryUser() {
    return !testsRunAsRoot() ||
           (::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0);
}

// Runs fn in a child process as the ordinary user and gives its result (0 to 125); -1 when
// the child could not become that user or did not end normally.
inline int run(const std::function<int()>& fn) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!becomeOrdinaryUser())
            ::_exit(126);
        ::_exit(fn());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 126) {
        ADD_FAILURE() << "the child could not run as an ordinary user";
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace OrdinaryUser
