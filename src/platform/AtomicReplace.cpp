// The settings file replaced atomically and durably.
#include "platform/AtomicReplace.h"

#include "platform/DurableWrite.h"
#include "platform/Journal.h"
#include "platform/Ownership.h"

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace AtomicFile {

Target resolve(const QByteArray& path) {
    Target t;
    t.path = path;
    // The kernel's own limit of links in one look-up.
    for (int hops = 0; hops <= 40; ++hops) {
        if (::lstat(t.path.constData(), &t.st) != 0) {
            t.error = errno;
            // A file yet to be made: its folder must be fit for it, unless it is yet to be made too.
            t.sharedFolder = Ownership::othersMayWriteFolder(folderOf(t.path).constData(), true);
            return t;
        }
        if (!S_ISLNK(t.st.st_mode)) {
            t.exists = true;
            t.sharedFolder = Ownership::othersMayWriteFolder(folderOf(t.path).constData(), false);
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
    return target.exists && target.trusted() && S_ISREG(target.st.st_mode) &&
           (target.st.st_mode & 0222) != 0 && ::access(target.path.constData(), W_OK) == 0;
}

bool replace(const Target& target, const QByteArray& content, const QByteArray& oldContent) {
    if (!target.trusted())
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

    bool ok = writeFully(fd, content);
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

} // namespace AtomicFile
