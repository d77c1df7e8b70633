// The steps of a durable write that the atomic replacement and the journal share.
#include "platform/DurableWrite.h"

#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace {

// Temporary files are named ".<file>.tmp-<pid>" in base 36, or ".<file>.tmp-<pid>-<random>"
// when that name is taken, so a later save can tell whose they are.
QByteArray temporaryPrefix(const QByteArray& base) {
    return "." + base + ".tmp-";
}

bool isTagPart(const QByteArray& part) {
    return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    });
}

// A temporary file of ours whose writer is gone (or is this process, which saves one file at a
// time), or that is far older than any save takes. A tag of another form is not ours.
bool isStale(const char* tag, const struct stat& st) {
    const QList<QByteArray> parts = QByteArray(tag).split('-');
    if (parts.size() > 2 || !std::all_of(parts.begin(), parts.end(), isTagPart))
        return false;
    bool ok = false;
    const qlonglong pid = parts.front().toLongLong(&ok, 36);
    if (!ok || pid <= 0 || pid > INT_MAX || pid == ::getpid())
        return true; // no process has such an id
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    constexpr time_t hour = 60 * 60;
    return std::time(nullptr) - st.st_mtime > hour;
}

} // namespace

namespace AtomicFile {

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

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.first(slash) : (slash == 0 ? QByteArray("/") : QByteArray("."));
}

QByteArray baseOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash >= 0 ? path.sliced(slash + 1) : path;
}

// A file system that cannot sync a folder (or a descriptor that only names it) says so with an
// error that changes nothing: the new entry is in place either way.
void syncFolder(int folder) {
    ::fsync(folder);
}

void removeStaleTemporaries(int folder, const QByteArray& base) {
    // A descriptor of its own for the listing: the folder's may not be readable, and a listing
    // moves the position of the descriptor it reads.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    const QByteArray prefix = temporaryPrefix(base);
    bool removed = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.constData(), static_cast<std::size_t>(prefix.size())) != 0)
            continue;
        struct stat st {};
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (isStale(entry->d_name + prefix.size(), st) && ::unlinkat(folder, entry->d_name, 0) == 0)
            removed = true;
    }
    ::closedir(dir);
    if (removed)
        syncFolder(folder);
}

int createTemporary(int folder, const QByteArray& base, mode_t mode, QByteArray& temp) {
    const QByteArray pid = QByteArray::number(qlonglong(::getpid()), 36);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = temporaryPrefix(base) + pid;
        if (attempt > 0)
            temp += "-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd =
            ::openat(folder, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes content over the start of the open file in steps of InPlaceStep and cuts it to that
// length, then syncs.
bool overwrite(int fd, const QByteArray& content) {
    for (qsizetype at = 0; at < content.size(); at += InPlaceStep) {
        if (::lseek(fd, static_cast<off_t>(at), SEEK_SET) != at ||
            !writeFully(fd, QByteArray::fromRawData(content.constData() + at,
                                                    std::min(InPlaceStep, content.size() - at))))
            return false;
    }
    return ::ftruncate(fd, static_cast<off_t>(content.size())) == 0 && ::fsync(fd) == 0;
}

int openInPlace(int folder, const QByteArray& name, const struct stat* expected) {
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (expected && (st.st_dev != expected->st_dev || st.st_ino != expected->st_ino))) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

} // namespace AtomicFile
