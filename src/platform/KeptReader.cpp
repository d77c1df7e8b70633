// Reading the settings file's bytes: whole, and again and again through a kept descriptor.
#include "platform/KeptReader.h"

#include "platform/Ownership.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Whether a descriptor kept open on this file system reads what an open would read. A network
// file system checks for changes made elsewhere at each open, not at each stat; an overlay may
// give a kept descriptor the lower layer's file. Anything unknown counts as not local.
bool keepsOpenFiles(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0xF2F52010: // f2fs
    case 0x2FC12FC1: // zfs
        return true;
    default:
        return false;
    }
}

} // namespace

namespace AtomicFile {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

namespace {

// Reads the open regular file of size size from its start into out; false (out empty) on an
// error or when it grew past the limit while it was read.
bool readFrom(int fd, off_t size, QByteArray& out) {
    // One byte more than the size, so that a single read normally reaches the end.
    out.resize(static_cast<qsizetype>(size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got > MaxFileBytes) {
                out.clear();
                return false;
            }
            out.resize(got + 4096);
        }
        const ssize_t n = ::pread(fd, out.data() + got, static_cast<std::size_t>(out.size() - got),
                                  static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.clear();
            return false;
        }
        if (n == 0)
            break;
        got += n;
        // A regular file reads short only at its end: no second read just to see the end.
        if (got < out.size())
            break;
    }
    if (got > MaxFileBytes) {
        out.clear();
        return false;
    }
    out.resize(got);
    return true;
}

bool sameStatus(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_uid == b.st_uid &&
           a.st_gid == b.st_gid && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Opens the target's file for reading when it is one to read: a trusted regular file of a
// sane size. The type is checked before the open, so that opening never starts a device;
// O_NONBLOCK keeps a FIFO put there in between from blocking the open, and the descriptor's own
// type is checked again. -1 with result set else.
int openTarget(const Target& target, struct stat& st, ReadResult& result) {
    result = ReadResult::Failed;
    if (!target.trusted())
        return -1;
    if (!target.exists) {
        if (target.error == ENOENT || target.error == ENOTDIR)
            result = ReadResult::Missing;
        return -1;
    }
    if (!S_ISREG(target.st.st_mode) || target.st.st_size > MaxFileBytes)
        return -1;
    const int fd = openToRead(target, O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            result = ReadResult::Missing;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileBytes) {
        ::close(fd);
        return -1;
    }
    result = ReadResult::Ok;
    return fd;
}

} // namespace

ReadResult readWhole(const Target& target, QByteArray& out) {
    out.resize(0);
    struct stat st {};
    ReadResult result = ReadResult::Failed;
    const int fd = openTarget(target, st, result);
    if (fd < 0)
        return result;
    const bool ok = readFrom(fd, st.st_size, out);
    ::close(fd);
    return ok ? ReadResult::Ok : ReadResult::Failed;
}

Reader::~Reader() {
    close();
}

Reader& Reader::operator=(const Reader& other) {
    if (this != &other)
        close();
    return *this;
}

void Reader::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folder.reset();
}

ReadResult Reader::read(const QByteArray& path, QByteArray& out) {
    out.resize(0);
    // The open file is read only while the path still leads to it, unchanged in all that an
    // open checks (any change of status moves its ctime, an edit in place too, which costs a
    // walk more), and its folder is still closed to others.
    if (m_fd >= 0) {
        struct stat st {};
        struct stat folder {};
        const uid_t user = ::geteuid();
        if (path == m_path && ::stat(path.constData(), &st) == 0 && sameStatus(st, m_opened) &&
            ::fstat(m_folder->fd(), &folder) == 0 &&
            !Ownership::othersMayWrite(
                folder, user, (folder.st_mode & S_IWGRP) ? Ownership::privateGroupOf(user) : std::nullopt))
            return readOpen(st.st_size, out);
        close();
    }
    const Target target = resolve(path);
    struct stat st {};
    ReadResult result = ReadResult::Failed;
    const int fd = openTarget(target, st, result);
    if (fd < 0)
        return result;
    m_fd = fd;
    m_opened = st;
    m_path = path;
    m_folder = target.folder;
    if (!m_fileSystemKnown || st.st_dev != m_fileSystem) {
        m_fileSystem = st.st_dev;
        m_fileSystemKnown = true;
        m_keepOpen = keepsOpenFiles(fd);
    }
    return readOpen(st.st_size, out);
}

ReadResult Reader::readOpen(off_t size, QByteArray& out) {
    if (!readFrom(m_fd, size, out)) {
        close();
        return ReadResult::Failed;
    }
    if (!m_keepOpen)
        close();
    return ReadResult::Ok;
}

} // namespace AtomicFile
