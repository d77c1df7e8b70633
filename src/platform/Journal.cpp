// The journal behind a write in place.
#include "platform/Journal.h"

#include "platform/DurableWrite.h"
#include "platform/KeptReader.h"
#include "platform/StateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <unistd.h>

using namespace AtomicFile;

namespace {

// The journal: a header line with the lengths, the file's identity, the write's step, the
// file's change time before the write and a checksum, then the file's path, its old content and
// its new content. It is written under a temporary name and
// renamed, so a journal that exists is complete; the checksum finds damage, not forgery (the
// folder's and the file's owners keep others out).
const QByteArray journalMagic = "tivoket journal 3\n";

// The largest journal read: a path and two contents of the largest settings file.
constexpr qint64 MaxJournalBytes = 2 * MaxFileBytes + 64 * 1024;

// The numbers of the header after the lengths, as written.
QByteArray numbersOf(const JournalEntry& e) {
    return QByteArray::number(e.device) + " " + QByteArray::number(e.inode) + " " +
           QByteArray::number(e.step) + " " + QByteArray::number(e.changedSeconds) + " " +
           QByteArray::number(e.changedNanoseconds);
}

QByteArray checksum(const JournalEntry& e) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(numbersOf(e) + "\n");
    hash.addData(e.path);
    hash.addData(e.old);
    hash.addData(e.content);
    return hash.result().toHex();
}

// A number of the header exactly as the writer writes it: decimal digits, no sign, no blank,
// no leading zero.
bool takeNumber(const QByteArray& field, qulonglong& out) {
    if (field.isEmpty() || field.size() > 20 || (field.size() > 1 && field.front() == '0'))
        return false;
    qulonglong n = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<qulonglong>(c - '0');
        if (n > (std::numeric_limits<qulonglong>::max() - digit) / 10)
            return false;
        n = n * 10 + digit;
    }
    out = n;
    return true;
}

// A length of the header: a number of bytes that the rest of the journal still holds.
bool takeLength(const QByteArray& field, qsizetype& left, qsizetype& length) {
    qulonglong n = 0;
    if (!takeNumber(field, n) || n > static_cast<qulonglong>(left))
        return false;
    length = static_cast<qsizetype>(n);
    left -= length;
    return true;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The state folder, open, when it is the user's own and nobody else may write it; -1 (with
// why, and errno ENOENT when it does not exist) else. Opened without following a link, so the
// checks and every later step concern the same folder.
int openPrivateFolder(const QByteArray& folder, QString& why) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        why = error == ELOOP || error == ENOTDIR ? QStringLiteral("the state folder is a link or no folder")
                                                 : systemError(error);
        errno = error;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        why = st.st_uid != ::geteuid() ? QStringLiteral("the state folder belongs to another user")
                                       : QStringLiteral("others may write the state folder");
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

bool writeJournal(const QByteArray& journal, const QByteArray& bytes) {
    const QByteArray folder = folderOf(journal);
    const QByteArray base = baseOf(journal);
    // Only a folder of the user's own that nobody else may write holds the journal.
    if (!StateFolder::makePrivate(QFile::decodeName(folder), ::geteuid()))
        return false;
    QString why;
    const int dir = openPrivateFolder(folder, why);
    if (dir < 0)
        return false;
    removeStaleTemporaries(dir, base);
    QByteArray temp;
    const int fd = createTemporary(dir, base, 0600, temp);
    if (fd < 0) {
        ::close(dir);
        return false;
    }
    bool ok = writeFully(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::renameat(dir, temp.constData(), dir, base.constData()) == 0;
    if (!ok)
        ::unlinkat(dir, temp.constData(), 0);
    else
        ::fsync(dir);
    ::close(dir);
    return ok;
}

// Removes the journal when it is the user's own regular file in a private folder.
void removeOwnJournal(const QByteArray& journal) {
    QString why;
    const int dir = openPrivateFolder(folderOf(journal), why);
    if (dir < 0)
        return;
    const QByteArray base = baseOf(journal);
    struct stat st {};
    if (::fstatat(dir, base.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid() && ::unlinkat(dir, base.constData(), 0) == 0)
        ::fsync(dir);
    ::close(dir);
}

// Reads the whole of an open regular file of at most limit bytes.
bool readAll(int fd, qint64 limit, QByteArray& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size > limit)
        return false;
    out.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got > limit)
                return false;
            out.resize(got + 4096);
        }
        const ssize_t n = ::pread(fd, out.data() + got, static_cast<std::size_t>(out.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    out.resize(got);
    return got <= limit;
}

Recovery leftAlone(const QByteArray& journal, const QString& problem) {
    return {Recovery::Outcome::LeftAlone, journal, problem, {}};
}

} // namespace

namespace AtomicFile {

void removeJournal(const QByteArray& journal) {
    if (!journal.isEmpty())
        removeOwnJournal(journal);
}

// The write in place: the journal first, so that a crash in the middle is finished at the next
// start; then the file; then the journal goes. A refused write puts the old content back.
bool replaceInPlace(const Target& target, const QByteArray& content, const QByteArray& oldContent) {
    const QByteArray journal = journalPath(target.path);
    if (journal.isEmpty())
        return false;
    if (!target.folder)
        return false;
    const int fd = openInPlace(target.folder->fd(), target.name, &target.st);
    if (fd < 0)
        return false;
    // The journal holds the file's change time as the write finds it.
    Target found = target;
    if (::fstat(fd, &found.st) != 0 || !writeJournal(journal, journalOf(found, oldContent, content))) {
        ::close(fd);
        return false;
    }
    if (!overwrite(fd, content)) {
        const bool undone = overwrite(fd, oldContent);
        ::close(fd);
        if (undone)
            removeOwnJournal(journal); // the file is as it was: the journal must not redo the write
        return false;                  // else it stays, for the next start to finish the write
    }
    const bool closed = ::close(fd) == 0;
    removeOwnJournal(journal);
    return closed;
}

QByteArray journalOf(const Target& target, const QByteArray& old, const QByteArray& now) {
    return journalBytes({target.path, old, now, static_cast<qulonglong>(target.st.st_dev),
                         static_cast<qulonglong>(target.st.st_ino), static_cast<qulonglong>(InPlaceStep),
                         static_cast<qulonglong>(target.st.st_ctim.tv_sec),
                         static_cast<qulonglong>(target.st.st_ctim.tv_nsec)});
}

QByteArray journalBytes(const JournalEntry& e) {
    return journalMagic + QByteArray::number(e.path.size()) + " " + QByteArray::number(e.old.size()) + " " +
           QByteArray::number(e.content.size()) + " " + numbersOf(e) + " " + checksum(e) + "\n" + e.path +
           e.old + e.content;
}

bool readJournal(const QByteArray& bytes, JournalEntry& e) {
    if (!bytes.startsWith(journalMagic))
        return false;
    const qsizetype lineEnd = bytes.indexOf('\n', journalMagic.size());
    if (lineEnd < 0)
        return false;
    const QList<QByteArray> fields =
        bytes.sliced(journalMagic.size(), lineEnd - journalMagic.size()).split(' ');
    if (fields.size() != 9)
        return false;
    // Each length is taken only while the journal still holds that many bytes, so no sum
    // of them can overflow and nothing is cut out past the end.
    const qsizetype body = lineEnd + 1;
    qsizetype left = bytes.size() - body;
    qsizetype pathSize = 0;
    qsizetype oldSize = 0;
    qsizetype contentSize = 0;
    if (!takeLength(fields[0], left, pathSize) || !takeLength(fields[1], left, oldSize) ||
        !takeLength(fields[2], left, contentSize) || left != 0)
        return false;
    if (!takeNumber(fields[3], e.device) || !takeNumber(fields[4], e.inode) ||
        !takeNumber(fields[5], e.step) || !takeNumber(fields[6], e.changedSeconds) ||
        !takeNumber(fields[7], e.changedNanoseconds) || e.step == 0 ||
        e.step > static_cast<qulonglong>(MaxJournalBytes))
        return false;
    e.path = bytes.sliced(body, pathSize);
    e.old = bytes.sliced(body + pathSize, oldSize);
    e.content = bytes.sliced(body + pathSize + oldSize, contentSize);
    return checksum(e) == fields[8];
}

CutWrite cutWriteState(const QByteArray& file, const QByteArray& old, const QByteArray& now, qsizetype step) {
    if (file == now)
        return CutWrite::Done;
    // After the step that ends at k the file is now[0, k) followed by old[k, end): k is a
    // multiple of step below now's length, or that length itself.
    const qsizetype size = file.size();
    qsizetype fromNew = 0; // how far the file is the new content
    while (fromNew < size && fromNew < now.size() && file[fromNew] == now[fromNew])
        ++fromNew;
    if (size > old.size()) // only the new content, up to the end of a step
        return size < now.size() && size % step == 0 && fromNew == size ? CutWrite::Cut : CutWrite::Other;
    if (size < old.size())
        return CutWrite::Other;
    qsizetype fromOld = size; // from where on the file is the old content
    while (fromOld > 0 && file[fromOld - 1] == old[fromOld - 1])
        --fromOld;
    // The first step's end at or after fromOld (the first step at all when the file is the old
    // content: the same bytes may be what a step wrote), or the end of the new content.
    const qsizetype firstEnd = (std::max<qsizetype>(fromOld, 1) + step - 1) / step * step;
    const qsizetype reach = std::min(fromNew, size);
    if ((firstEnd < now.size() && firstEnd <= reach) ||
        (!now.isEmpty() && fromOld <= now.size() && now.size() <= reach))
        return CutWrite::Cut;
    return fromOld == 0 ? CutWrite::Untouched : CutWrite::Other;
}

namespace {

// Whether the file's change time is the one the write found, or one the write's own first step
// can have left: at or after the journal was put in place, and soon after it.
bool changedOnlyByTheCutWrite(const struct stat& file, const JournalEntry& entry,
                              const struct stat& journal) {
    if (static_cast<qulonglong>(file.st_ctim.tv_sec) == entry.changedSeconds &&
        static_cast<qulonglong>(file.st_ctim.tv_nsec) == entry.changedNanoseconds)
        return true;
    constexpr qint64 second = 1000 * 1000 * 1000;
    constexpr qint64 soon = CutWriteStampSeconds * second;
    const auto nanoseconds = [](const struct timespec& t) { return qint64(t.tv_sec) * second + t.tv_nsec; };
    const qint64 after = nanoseconds(file.st_ctim) - nanoseconds(journal.st_ctim);
    return after >= 0 && after <= soon;
}

// A journal that passed its own checks: its content and its status.
struct OwnJournal {
    JournalEntry entry;
    struct stat status {};
};

// The journal's own checks: in a private state folder, a regular file of the user's, of no
// other name, small enough, whole and undamaged. nullopt when it passes them (own is then
// filled); else what the start reports: nothing when there is no journal, or why it is left
// alone.
std::optional<Recovery> readOwnJournal(const QByteArray& journal, OwnJournal& own) {
    QString why;
    const int dir = openPrivateFolder(folderOf(journal), why);
    if (dir < 0) {
        // Whatever lies there is not looked at; it is only mentioned.
        struct stat st {};
        if (errno != ENOENT && ::lstat(journal.constData(), &st) == 0)
            return leftAlone(journal, why);
        return Recovery{};
    }
    const QByteArray base = baseOf(journal);
    removeStaleTemporaries(dir, base);
    const int fd = ::openat(dir, base.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const int openError = errno;
    ::close(dir);
    if (fd < 0) {
        if (openError == ENOENT)
            return Recovery{};
        return leftAlone(journal, openError == ELOOP ? QStringLiteral("the journal is a symbolic link")
                                                     : systemError(openError));
    }
    struct stat& st = own.status;
    QByteArray bytes;
    QString problem;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        problem = QStringLiteral("the journal is no regular file");
    else if (st.st_uid != ::geteuid())
        problem = QStringLiteral("the journal belongs to another user");
    else if (st.st_nlink != 1)
        problem = QStringLiteral("the journal has other names (hard links)");
    else if (!readAll(fd, MaxJournalBytes, bytes))
        problem = QStringLiteral("the journal cannot be read");
    ::close(fd);
    if (!problem.isEmpty())
        return leftAlone(journal, problem);
    if (!readJournal(bytes, own.entry))
        return leftAlone(journal, QStringLiteral("the journal is damaged"));
    return std::nullopt;
}

// Why a journal of the user's own may still not be applied to target: it is another file's, or
// the file is where others could have put it. Empty when it may.
QString distrust(const Target& target, const JournalEntry& entry) {
    if (entry.path != target.path)
        return QStringLiteral("the journal is one of another file");
    if (!target.trusted())
        return QStringLiteral(
            "the settings file is behind another user's link or in a folder that others may "
            "write");
    return {};
}

// What becomes of a trusted journal, from the file as it is now.
struct Verdict {
    enum class Step {
        Remove,     // the file holds the new content already: only the journal goes
        Apply,      // the file is as the cut write left it: the new content goes in, then the journal
        Stale,      // the file changed since: it stays as it is
        LeaveAlone, // it cannot be told or done now: the journal stays
    };
    Step step;
    QString problem; // Stale and LeaveAlone
};

Verdict judge(const Target& target, const OwnJournal& own) {
    using Step = Verdict::Step;
    const JournalEntry& entry = own.entry;
    if (!target.exists)
        return target.error == ENOENT ? Verdict{Step::Stale, QStringLiteral("the settings file was removed")}
                                      : Verdict{Step::LeaveAlone, systemError(target.error)};
    if (!S_ISREG(target.st.st_mode) || static_cast<qulonglong>(target.st.st_dev) != entry.device ||
        static_cast<qulonglong>(target.st.st_ino) != entry.inode)
        return {Step::Stale, QStringLiteral("the settings file was replaced")};
    QByteArray now;
    if (readWhole(target, now) != ReadResult::Ok)
        return {Step::LeaveAlone, QStringLiteral("the settings file cannot be read")};
    if (now == entry.content)
        return {Step::Remove, {}};
    const CutWrite state = cutWriteState(now, entry.old, entry.content, static_cast<qsizetype>(entry.step));
    if (state == CutWrite::Other)
        return {Step::Stale, QStringLiteral("the settings file was changed")};
    // The same rule as every save: a file without a write bit is not written, not even by root.
    if (!mayWrite(target))
        return {Step::LeaveAlone, QStringLiteral("the settings file may not be written")};
    // The old content is proof of a write cut before its first step only while nothing has
    // changed the file since the write looked at it, or the change came right after the journal:
    // a write killed before it copied anything has already stamped the file's change time.
    if (state == CutWrite::Untouched && !changedOnlyByTheCutWrite(target.st, entry, own.status))
        return {Step::Stale, QStringLiteral("the settings file was put back to its old content")};
    return {Step::Apply, {}};
}

} // namespace

Recovery finishInterruptedWrite(const Target& target) {
    if (target.trusted() && target.folder)
        removeStaleTemporaries(target.folder->fd(), target.name);
    const QByteArray journal = journalPath(target.path);
    if (journal.isEmpty())
        return {};
    OwnJournal own;
    if (const std::optional<Recovery> notOwn = readOwnJournal(journal, own))
        return *notOwn;
    if (const QString problem = distrust(target, own.entry); !problem.isEmpty())
        return leftAlone(journal, problem);

    const Verdict verdict = judge(target, own);
    switch (verdict.step) {
    case Verdict::Step::Remove: // the write was done, only the journal's removal was cut
        break;
    case Verdict::Step::Apply: {
        const int file = openInPlace(target.folder->fd(), target.name, &target.st);
        if (file < 0)
            return leftAlone(journal, systemError(errno));
        const bool ok = overwrite(file, own.entry.content);
        if (::close(file) != 0 || !ok)
            return leftAlone(journal, QStringLiteral("the settings file refused the write"));
        break;
    }
    case Verdict::Step::Stale:
        return {Recovery::Outcome::Stale, journal, verdict.problem, own.entry.content};
    case Verdict::Step::LeaveAlone:
        return leftAlone(journal, verdict.problem);
    }
    removeOwnJournal(journal);
    return {Recovery::Outcome::Finished, journal, {}, {}};
}

void discardJournal(const Recovery& recovery) {
    if (recovery.outcome == Recovery::Outcome::Stale)
        removeOwnJournal(recovery.journal);
}

QByteArray journalPath(const QByteArray& target) {
    const QString folder = StateFolder::pathFor(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
    if (folder.isEmpty())
        return {};
    const QByteArray name = QCryptographicHash::hash(target, QCryptographicHash::Sha256).toHex().first(32);
    return nativePath(folder) + "/" + name + ".journal";
}

} // namespace AtomicFile
