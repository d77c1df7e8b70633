// The settings file's bytes on disk: read whole, and replaced atomically and durably.
#include "platform/AtomicFile.h"

#include "platform/StateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.first(slash) : (slash == 0 ? QByteArray("/") : QByteArray("."));
}

QByteArray baseOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash >= 0 ? path.sliced(slash + 1) : path;
}

// Makes a rename or an unlink in the folder durable. A file system that cannot sync a folder
// says so with an error that changes nothing: the new entry is in place either way.
void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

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

// Removes the temporary files of base that killed saves left in folder; nothing else.
void removeStaleTemporaries(const QByteArray& folder, const QByteArray& base) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray prefix = temporaryPrefix(base);
    bool removed = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.constData(), static_cast<std::size_t>(prefix.size())) != 0)
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (isStale(entry->d_name + prefix.size(), st) && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            removed = true;
    }
    ::closedir(dir);
    if (removed)
        syncFolder(folder);
}

// Creates a new temporary file for base in folder; fd < 0 and errno set when the folder refuses.
int createTemporary(const QByteArray& folder, const QByteArray& base, mode_t mode, QByteArray& temp) {
    const QByteArray pid = QByteArray::number(qlonglong(::getpid()), 36);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder + "/" + temporaryPrefix(base) + pid;
        if (attempt > 0)
            temp += "-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes content over the start of the open file and cuts it to that length, then syncs.
bool overwrite(int fd, const QByteArray& content) {
    if (::lseek(fd, 0, SEEK_SET) != 0 || !AtomicFile::writeFully(fd, content))
        return false;
    return ::ftruncate(fd, static_cast<off_t>(content.size())) == 0 && ::fsync(fd) == 0;
}

// Opens the file for a write in place: the very file that was looked up, never a link.
int openInPlace(const QByteArray& path, const struct stat* expected) {
    const int fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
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

// The journal: a header with the lengths and a checksum, the path of its file, the content.
// It is written under a temporary name and renamed, so a journal that exists is complete.
const QByteArray journalMagic = "tivoket journal 1\n";

QByteArray checksum(const QByteArray& path, const QByteArray& content) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(path);
    hash.addData(content);
    return hash.result().toHex();
}

QByteArray journalBytes(const QByteArray& path, const QByteArray& content) {
    return journalMagic + QByteArray::number(path.size()) + " " + QByteArray::number(content.size()) + " " +
           checksum(path, content) + "\n" + path + content;
}

// The content of a complete journal of path; false for anything else.
bool parseJournal(const QByteArray& bytes, const QByteArray& path, QByteArray& content) {
    if (!bytes.startsWith(journalMagic))
        return false;
    const qsizetype lineEnd = bytes.indexOf('\n', journalMagic.size());
    if (lineEnd < 0)
        return false;
    const QList<QByteArray> fields =
        bytes.sliced(journalMagic.size(), lineEnd - journalMagic.size()).split(' ');
    if (fields.size() != 3)
        return false;
    bool okPath = false;
    bool okContent = false;
    const qlonglong pathSize = fields[0].toLongLong(&okPath);
    const qlonglong contentSize = fields[1].toLongLong(&okContent);
    const qsizetype body = lineEnd + 1;
    if (!okPath || !okContent || pathSize < 0 || contentSize < 0 ||
        bytes.size() - body != pathSize + contentSize)
        return false;
    if (bytes.sliced(body, pathSize) != path)
        return false;
    content = bytes.sliced(body + pathSize);
    return checksum(path, content) == fields[2];
}

bool writeJournal(const QByteArray& journal, const QByteArray& target, const QByteArray& content) {
    const QByteArray folder = folderOf(journal);
    const QByteArray base = baseOf(journal);
    // Only a folder of the user's own that nobody else may enter holds the journal.
    if (!StateFolder::makePrivate(QFile::decodeName(folder), ::geteuid()))
        return false;
    removeStaleTemporaries(folder, base);
    QByteArray temp;
    const int fd = createTemporary(folder, base, 0600, temp);
    if (fd < 0)
        return false;
    bool ok = AtomicFile::writeFully(fd, journalBytes(target, content)) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(temp.constData(), journal.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    syncFolder(folder);
    return true;
}

void removeJournal(const QByteArray& journal) {
    if (!journal.isEmpty() && ::unlink(journal.constData()) == 0)
        syncFolder(folderOf(journal));
}

// The write in place: the journal first, so that a crash in the middle is finished at the next
// start; then the file; then the journal goes. A refused write puts the old content back.
bool replaceInPlace(const AtomicFile::Target& target, const QByteArray& content,
                    const QByteArray& oldContent) {
    const QByteArray journal = AtomicFile::journalPath(target.path);
    if (journal.isEmpty())
        return false;
    const int fd = openInPlace(target.path, &target.st);
    if (fd < 0)
        return false;
    if (!writeJournal(journal, target.path, content)) {
        ::close(fd);
        return false;
    }
    if (!overwrite(fd, content)) {
        const bool undone = overwrite(fd, oldContent);
        ::close(fd);
        if (undone)
            removeJournal(journal); // the file is as it was: the journal must not redo the write
        return false;               // else it stays, for the next start to finish the write
    }
    const bool closed = ::close(fd) == 0;
    removeJournal(journal);
    return closed;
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
    // Only a regular file of a sane size is read. The type is checked before the open, so
    // that opening never starts a device; O_NONBLOCK keeps a FIFO put there in between from
    // blocking the open, and the descriptor's own type is checked again. out keeps its memory
    // for the bytes read now.
    out.resize(0);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        const int error = errno;
        close();
        return error == ENOENT || error == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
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

Target resolve(const QByteArray& path) {
    Target t;
    t.path = path;
    // The kernel's own limit of links in one look-up.
    for (int hops = 0; hops <= 40; ++hops) {
        if (::lstat(t.path.constData(), &t.st) != 0) {
            t.error = errno;
            return t;
        }
        if (!S_ISLNK(t.st.st_mode)) {
            t.exists = true;
            return t;
        }
        if (t.st.st_uid != ::geteuid() && t.st.st_uid != 0) {
            t.foreignLink = true;
            t.error = EACCES;
            return t;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(t.path.constData(), buffer, sizeof buffer);
        if (n < 0 || n == ssize_t(sizeof buffer)) {
            t.error = n < 0 ? errno : ENAMETOOLONG;
            return t;
        }
        const QByteArray link(buffer, n);
        t.path = link.startsWith('/') ? link : folderOf(t.path) + "/" + link;
    }
    t.error = ELOOP;
    return t;
}

bool mayWrite(const Target& target) {
    return target.exists && !target.foreignLink && S_ISREG(target.st.st_mode) &&
           (target.st.st_mode & 0222) != 0 && ::access(target.path.constData(), W_OK) == 0;
}

bool replace(const Target& target, const QByteArray& content, const QByteArray& oldContent) {
    if (target.foreignLink)
        return false;
    const QByteArray folder = folderOf(target.path);
    const QByteArray base = baseOf(target.path);
    removeStaleTemporaries(folder, base);

    QByteArray temp;
    const int fd = createTemporary(folder, base, 0666, temp);
    if (fd < 0) {
        // A folder the user may not change (read-only, immutable, on a read-only mount) with a
        // file in it that may be written.
        const bool folderRefuses = errno == EACCES || errno == EPERM || errno == EROFS;
        return folderRefuses && target.exists && replaceInPlace(target, content, oldContent);
    }

    bool ok = AtomicFile::writeFully(fd, content);
    if (ok && target.exists)
        ok = ::fchmod(fd, target.st.st_mode & 07777) == 0;
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(temp.constData(), target.path.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    syncFolder(folder);
    // A journal that an earlier start could not finish must never be put over this content.
    removeJournal(journalPath(target.path));
    return true;
}

void finishInterruptedWrite(const Target& target) {
    if (target.foreignLink)
        return;
    removeStaleTemporaries(folderOf(target.path), baseOf(target.path));
    const QByteArray journal = journalPath(target.path);
    if (journal.isEmpty())
        return;
    removeStaleTemporaries(folderOf(journal), baseOf(journal));
    QByteArray bytes;
    if (readWhole(journal, bytes) != ReadResult::Ok)
        return;
    QByteArray content;
    if (!parseJournal(bytes, target.path, content) || !target.exists) {
        removeJournal(journal); // not a complete journal of this file, or the file was removed
        return;
    }
    const int fd = openInPlace(target.path, &target.st);
    if (fd < 0)
        return; // kept: a later start may be allowed to finish it
    const bool ok = overwrite(fd, content);
    if (::close(fd) == 0 && ok)
        removeJournal(journal);
}

QByteArray journalPath(const QByteArray& target) {
    const QString folder = StateFolder::pathFor(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
    if (folder.isEmpty())
        return {};
    const QByteArray name = QCryptographicHash::hash(target, QCryptographicHash::Sha256).toHex().first(32);
    return nativePath(folder) + "/" + name + ".journal";
}

} // namespace AtomicFile
