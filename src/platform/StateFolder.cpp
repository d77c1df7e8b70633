// The private state folder: made with mode 0700 and used only when it is the user's own.
#include "platform/StateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace StateFolder {

QString pathFor(const QString& xdgStateHome, const QString& home) {
    // An empty variable counts as unset. With "state" (relative) and home "/home/u/", the result
    // is "/home/u/.local/state/tivoket".
    if (!xdgStateHome.isEmpty() && QDir::isAbsolutePath(xdgStateHome))
        return QDir::cleanPath(xdgStateHome) + QStringLiteral("/tivoket");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return QDir::cleanPath(home) + QStringLiteral("/.local/state/tivoket");
    return {};
}

namespace {

// Returns false in every case, so a caller can give its reason and refuse in one statement.
bool refuse(QString* problem, const QString& why) {
    if (problem)
        *problem = why;
    return false;
}

} // namespace

bool makePrivate(const QString& folder, unsigned uid, QString* problem) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return refuse(problem, QStringLiteral("no folder for the program's state"));
    // cleanPath also drops a trailing slash, with which lstat below would follow a link instead of
    // looking at it.
    const QString clean = QDir::cleanPath(folder);
    // Every missing component is made private as well, as the base-directory rules ask.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString sofar;
    for (const QString& part : parts) {
        sofar += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(sofar);
        // EEXIST is normal for the parents. It also comes when a file or link has the name, so the
        // last component is checked below.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return refuse(problem, QStringLiteral("%1 cannot be made: %2")
                                       .arg(sofar, QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QByteArray native = QFile::encodeName(clean);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return refuse(
            problem,
            QStringLiteral("%1 cannot be read: %2").arg(clean, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(st.st_mode))
        return refuse(problem, QStringLiteral("%1 is not a folder").arg(clean));
    if (st.st_uid != uid)
        return refuse(problem, QStringLiteral("%1 belongs to another user").arg(clean));
    // Tightening the mode would not undo what others may already have put there.
    if (st.st_mode & 022)
        return refuse(problem, QStringLiteral("%1 may be written by other users").arg(clean));
    // 0755 leaves 055 under the mask and is changed; 0700 leaves 0 and needs no chmod.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return refuse(problem, QStringLiteral("%1 cannot be made private").arg(clean));
    return true;
}

QString ensure(QString* problem) {
    // An empty path needs no check here: makePrivate refuses it and sets the reason.
    const QString folder = pathFor(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
    return makePrivate(folder, ::getuid(), problem) ? QDir::cleanPath(folder) : QString();
}

} // namespace StateFolder
