// Reading the settings file's bytes: whole, and again and again through a kept descriptor.
#include "platform/KeptReader.h"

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

ReadResult readWhole(const QByteArray& path, QByteArray& out) {
    return Reader().read(path, out);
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
}

ReadResult Reader::read(const QByteArray& path, QByteArray& out) {
    out.resize(0);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        const int error = errno;
        close();
        return error == ENOENT || error == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    return read(path, st, out);
}

ReadResult Reader::read(const QByteArray& path, struct stat st, QByteArray& out) {
    // Only a regular file of a sane size is read. The type is checked before the open, so
    // that opening never starts a device; O_NONBLOCK keeps a FIFO put there in between from
    // blocking the open, and the descriptor's own type is checked again. out keeps its memory
    // for the bytes read now.
    out.resize(0);
    if (!S_ISREG(st.st_mode) || st.st_size > MaxFileBytes) {
        close();
        return ReadResult::Failed;
    }
    // The open file is read only while the path still leads to it, unchanged in all that an
    // open checks: another file, or new permissions or owner, are opened afresh. Any change
    // of status moves its ctime (an edit in place too, which costs one open more).
    if (m_fd >= 0 &&
        (st.st_dev != m_opened.st_dev || st.st_ino != m_opened.st_ino || st.st_mode != m_opened.st_mode ||
         st.st_uid != m_opened.st_uid || st.st_gid != m_opened.st_gid ||
         st.st_ctim.tv_sec != m_opened.st_ctim.tv_sec || st.st_ctim.tv_nsec != m_opened.st_ctim.tv_nsec))
        close();
    if (m_fd < 0) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileBytes) {
            ::close(fd);
            return ReadResult::Failed;
        }
        m_fd = fd;
        m_opened = st;
        if (!m_fileSystemKnown || st.st_dev != m_fileSystem) {
            m_fileSystem = st.st_dev;
            m_fileSystemKnown = true;
            m_keepOpen = keepsOpenFiles(fd);
        }
    }
    // One byte more than the size, so that a single read normally reaches the end.
    out.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got > MaxFileBytes) { // the file grew past the limit while it was read
                close();
                out.clear();
                return ReadResult::Failed;
            }
            out.resize(got + 4096);
        }
        const ssize_t n = ::pread(m_fd, out.data() + got, static_cast<std::size_t>(out.size() - got),
                                  static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close();
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        got += n;
        // A regular file reads short only at its end: no second read just to see the end.
        if (got < out.size())
            break;
    }
    if (got > MaxFileBytes) {
        close();
        out.clear();
        return ReadResult::Failed;
    }
    if (!m_keepOpen)
        close();
    out.resize(got);
    return ReadResult::Ok;
}

} // namespace AtomicFile
