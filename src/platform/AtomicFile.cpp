// The settings file's bytes on disk: read whole, and replaced atomically and durably.
#include "platform/AtomicFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace {

bool writeFully(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

namespace AtomicFile {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

ReadResult readWhole(const QByteArray& path, QByteArray& out) {
    // Only a regular file of a sane size is read. The type is checked before the open, so
    // that opening never starts a device; O_NONBLOCK keeps a FIFO put there in between from
    // blocking the open, and the descriptor's own type is checked again.
    out.clear();
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    if (!S_ISREG(st.st_mode) || st.st_size > MaxFileBytes)
        return ReadResult::Failed;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileBytes) {
        ::close(fd);
        return ReadResult::Failed;
    }
    // One byte more than the size, so that a single read normally reaches the end.
    out.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got > MaxFileBytes) { // the file grew past the limit while it was read
                ::close(fd);
                out.clear();
                return ReadResult::Failed;
            }
            out.resize(got + 4096);
        }
        const ssize_t n = ::read(fd, out.data() + got, static_cast<std::size_t>(out.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > MaxFileBytes) {
        out.clear();
        return ReadResult::Failed;
    }
    out.resize(got);
    return ReadResult::Ok;
}

QByteArray targetPath(const QByteArray& path, struct stat& st, bool& exists) {
    exists = ::lstat(path.constData(), &st) == 0;
    if (!exists || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    const QByteArray target = ::realpath(path.constData(), resolved) ? QByteArray(resolved) : path;
    exists = ::stat(target.constData(), &st) == 0;
    return target;
}

bool replace(const QByteArray& target, const QByteArray& content, const struct stat* old) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder =
        slash > 0 ? target.first(slash) : (slash == 0 ? QByteArray("/") : QByteArray("."));
    const QByteArray base = slash >= 0 ? target.sliced(slash + 1) : target;

    // The process id names the temporary file, so that repeated saves reuse one name (a cheap
    // lookup); a leftover of another process under that name makes way for a random one.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const quint64 tag = attempt == 0 ? quint64(::getpid()) : QRandomGenerator::global()->generate64();
        temp = folder + "/." + base + ".tmp-" + QByteArray::number(tag, 36);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = writeFully(fd, content);
    if (ok && old)
        ok = ::fchmod(fd, old->st_mode & 07777) == 0;
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    // The folder is not synced: until the file system commits the rename, a crash leaves the
    // old complete file, never a mix.
    return true;
}

} // namespace AtomicFile
