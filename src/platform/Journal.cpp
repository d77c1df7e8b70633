// The journal behind a write in place.
#include "platform/Journal.h"

#include "platform/DurableWrite.h"
#include "platform/KeptReader.h"
#include "platform/StateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>

#include <unistd.h>

using namespace AtomicFile;

namespace {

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
    bool ok = writeFully(fd, journalBytes(target, content)) && ::fsync(fd) == 0;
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

} // namespace

namespace AtomicFile {

void removeJournal(const QByteArray& journal) {
    if (!journal.isEmpty() && ::unlink(journal.constData()) == 0)
        syncFolder(folderOf(journal));
}

// The write in place: the journal first, so that a crash in the middle is finished at the next
// start; then the file; then the journal goes. A refused write puts the old content back.
bool replaceInPlace(const Target& target, const QByteArray& content,
                    const QByteArray& oldContent) {
    const QByteArray journal = journalPath(target.path);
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
