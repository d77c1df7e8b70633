// The rescue copy: a new private file in the state folder, written whole and synced.
#include "schedule/RescueCopy.h"

#include "platform/DurableWrite.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace RescueCopy {

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString write(const QString& folder, const QString& settingsPath, const QByteArray& content,
              const QDateTime& when, QString* problem) {
    const QString stem = QFileInfo(settingsPath).completeBaseName().isEmpty()
                             ? QStringLiteral("tivoket")
                             : QFileInfo(settingsPath).completeBaseName();
    const QString base = folder + QLatin1Char('/') + stem + QStringLiteral("-rescue-") +
                         when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        const QString path =
            base + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".INI");
        const QByteArray native = QFile::encodeName(path);
        // O_EXCL and O_NOFOLLOW: an earlier copy, or anything planted under the name, stays as it is.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            if (problem)
                *problem = QStringLiteral("%1: %2").arg(path, systemError());
            return {};
        }
        const bool ok = AtomicFile::writeFully(fd, content) && ::fsync(fd) == 0;
        const QString why = ok ? QString() : systemError();
        ::close(fd);
        if (ok)
            return path;
        ::unlink(native.constData()); // a part of the content would look like all of it
        if (problem)
            *problem = QStringLiteral("%1: %2").arg(path, why);
        return {};
    }
    if (problem)
        *problem = QStringLiteral("%1: too many rescue copies").arg(folder);
    return {};
}

} // namespace RescueCopy
