// The settings file replaced atomically and durably.
#include "platform/AtomicReplace.h"

#include "platform/DurableWrite.h"
#include "platform/Journal.h"
#include "platform/Ownership.h"

#include <QList>

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace AtomicFile {

CheckedFolder::~CheckedFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {

bool ownedByUserOrRoot(const struct stat& st, uid_t user) {
    return st.st_uid == user || st.st_uid == 0;
}

// The folder the walk has reached: open (O_PATH, which needs no read permission), and checked.
class Walk {
public:
    explicit Walk(uid_t user) : m_user(user) {}
    ~Walk() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    int fd() const { return m_fd; }
    const QByteArray& where() const { return m_where; }
    QByteArray child(const QByteArray& name) const { return m_where + "/" + name; }

    // Moves on to the folder fd (taken over) at path where; false when it cannot be trusted
    // with what lies in it (t says why).
    bool enter(int fd, QByteArray where, Target& t) {
        if (fd < 0) {
            t.error = errno;
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
            t.error = ENOTDIR;
            ::close(fd);
            return false;
        }
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
        m_status = st;
        m_where = std::move(where);
        if (!ownedByUserOrRoot(st, m_user)) {
            // Its owner could swap anything in it for his own.
            t.sharedFolder = true;
            t.error = EACCES;
            return false;
        }
        return true;
    }
    bool startAtRoot(Target& t) { return enter(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), {}, t); }

    // The file's folder, handed to the target with a descriptor that can also be read and
    // synced where the folder may be read (O_PATH can do neither).
    void handOver(Target& t, const QByteArray& name) {
        t.name = name;
        t.path = child(name);
        const int readable = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (readable >= 0) {
            ::close(m_fd);
            m_fd = readable;
        }
        t.folder = std::make_shared<const CheckedFolder>(m_fd, m_status);
        m_fd = -1;
        t.sharedFolder = Ownership::othersMayWrite(
            m_status, m_user,
            (m_status.st_mode & S_IWGRP) ? Ownership::privateGroupOf(m_user) : std::nullopt);
    }

private:
    uid_t m_user;
    int m_fd = -1;
    struct stat m_status {};
    QByteArray m_where; // the folder's path, without links ("" for the root)
};

QByteArray joined(const std::deque<QByteArray>& parts) {
    QByteArray path;
    for (const QByteArray& part : parts)
        path += "/" + part;
    return path;
}

} // namespace

Target resolve(const QByteArray& path) {
    Target t;
    t.path = path;
    const uid_t user = ::geteuid();
    QByteArray absolute = path;
    if (!path.startsWith('/')) {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) {
            t.error = errno;
            return t;
        }
        absolute = QByteArray(cwd) + "/" + path;
    }
    std::deque<QByteArray> left;
    // Puts the components of text before the ones still to walk.
    const auto take = [&left](const QByteArray& text) {
        const QList<QByteArray> parts = text.split('/');
        for (auto part = parts.rbegin(); part != parts.rend(); ++part)
            if (!part->isEmpty() && *part != ".")
                left.push_front(*part);
    };
    take(absolute);

    Walk walk(user);
    if (!walk.startAtRoot(t))
        return t;
    // The kernel's own limit of links in one look-up.
    int hops = 0;
    while (!left.empty()) {
        const QByteArray name = left.front();
        left.pop_front();
        const bool last = left.empty();
        if (name == "..") {
            const QByteArray& where = walk.where();
            if (!walk.enter(::openat(walk.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC),
                            where.left(std::max<qsizetype>(where.lastIndexOf('/'), 0)), t))
                return t;
            if (last) { // the path names a folder, not a file
                t.error = EISDIR;
                return t;
            }
            continue;
        }
        struct stat st {};
        if (!last) {
            const int fd =
                ::openat(walk.fd(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                if (!walk.enter(fd, walk.child(name), t))
                    return t;
                continue;
            }
            // A link (refused as a folder by O_NOFOLLOW), or nothing to enter.
            const int error = errno;
            if ((error != ENOTDIR && error != ELOOP) ||
                ::fstatat(walk.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISLNK(st.st_mode)) {
                t.error = error; // ENOENT: a folder yet to be made, with everything under it
                t.path = walk.child(name) + joined(left);
                return t;
            }
        } else if (::fstatat(walk.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            t.error = errno; // ENOENT: a file yet to be made
            walk.handOver(t, name);
            return t;
        } else if (!S_ISLNK(st.st_mode)) {
            t.exists = true;
            t.st = st;
            walk.handOver(t, name);
            return t;
        }
        // A link: followed only when it is the user's or root's.
        t.path = walk.child(name) + joined(left);
        if (!ownedByUserOrRoot(st, user)) {
            t.foreignLink = true;
            t.error = EACCES;
            return t;
        }
        if (++hops > 40) {
            t.error = ELOOP;
            return t;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlinkat(walk.fd(), name.constData(), buffer, sizeof buffer);
        if (n <= 0 || n == ssize_t(sizeof buffer)) {
            t.error = n < 0 ? errno : (n == 0 ? ENOENT : ENAMETOOLONG);
            return t;
        }
        const QByteArray to(buffer, n);
        take(to);
        if (to.startsWith('/') && !walk.startAtRoot(t))
            return t;
        if (left.empty()) { // a link to "/" or "."
            t.error = EISDIR;
            return t;
        }
    }
    t.error = EISDIR; // the path ends in a folder
    return t;
}

int openToRead(const Target& target, int flags) {
    if (!target.folder) {
        errno = ENOENT;
        return -1;
    }
    const int fd =
        ::openat(target.folder->fd(), target.name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | flags);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 ||
        (target.exists && (st.st_dev != target.st.st_dev || st.st_ino != target.st.st_ino))) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

bool mayWrite(const Target& target) {
    return target.exists && target.trusted() && target.folder && S_ISREG(target.st.st_mode) &&
           (target.st.st_mode & 0222) != 0 &&
           ::faccessat(target.folder->fd(), target.name.constData(), W_OK, 0) == 0;
}

bool replace(const Target& target, const QByteArray& content, const QByteArray& oldContent) {
    if (!target.trusted() || !target.folder)
        return false;
    const int folder = target.folder->fd();
    removeStaleTemporaries(folder, target.name);

    QByteArray temp;
    const int fd = createTemporary(folder, target.name, 0666, temp);
    if (fd < 0) {
        // A folder the user may not change (read-only, immutable, on a read-only mount) with a
        // file in it that may be written.
        const bool folderRefuses = errno == EACCES || errno == EPERM || errno == EROFS;
        return folderRefuses && target.exists && replaceInPlace(target, content, oldContent);
    }

    bool ok = writeFully(fd, content);
    if (ok && target.exists)
        ok = ::fchmod(fd, target.st.st_mode & 07777) == 0;
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::renameat(folder, temp.constData(), folder, target.name.constData()) == 0;
    if (!ok) {
        ::unlinkat(folder, temp.constData(), 0);
        return false;
    }
    syncFolder(folder);
    // A journal that an earlier start could not finish must never be put over this content.
    removeJournal(journalPath(target.path));
    return true;
}

} // namespace AtomicFile
