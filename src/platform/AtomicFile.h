// The settings file's bytes on disk: read whole, and replaced atomically and durably, so that
// a crash, a kill or a full disk leaves either the complete old or the complete new content.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace AtomicFile {

// Writes all of bytes to fd, going on after interrupted or short writes. False on an error.
bool writeFully(int fd, const QByteArray& bytes);

enum class ReadResult { Ok, Missing, Failed };

// The path in the file system's own encoding.
QByteArray nativePath(const QString& path);

// The largest settings file that is read; anything larger is refused, not loaded.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

// Reads the whole file at path into out. Failed, without blocking and without reading,
// when it is not a regular file (a FIFO, a device, a folder, a socket, a link to one of
// them) or is larger than MaxFileBytes; Missing when it does not exist.
ReadResult readWhole(const QByteArray& path, QByteArray& out);

// readWhole for a file that is read again and again (the settings file, once a second): the
// descriptor stays open between reads, and each read looks at the path afresh (one stat) and
// reads the file's present bytes from the start (one pread). It opens the file again when the
// path leads to another file than the open one (replaced by a rename, a link set elsewhere) or
// when the file's status changed (permissions, owner, an edit in place), so every read gives
// what readWhole would give at that moment. The descriptor is closed as soon as the path leads
// to nothing readable. On a file system where a kept descriptor could miss a change (a network
// file system, an overlay, anything unknown) it is closed after each read, as readWhole does.
// Not for use from two threads at once.
class Reader {
public:
    Reader() = default;
    ~Reader();
    // A copy starts without a descriptor of its own.
    Reader(const Reader&) {}
    Reader& operator=(const Reader& other);

    // Fills out with the file's bytes (reusing its memory); empty unless Ok.
    ReadResult read(const QByteArray& path, QByteArray& out);
    void close();
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    struct stat m_opened {}; // the open file's status when it was opened
    dev_t m_fileSystem = 0;  // the file system last looked at, and whether it keeps files open
    bool m_fileSystemKnown = false;
    bool m_keepOpen = false;
};

// The file a write goes to. A symbolic link is followed (so that it stays a link) only when it
// belongs to this user or to root; a link planted by anyone else is not followed at all.
struct Target {
    QByteArray path;   // the file itself, at the end of any links
    struct stat st {}; // its status when it exists
    bool exists = false;
    int error = 0;            // errno of the failed look-up when it does not exist (ENOENT: missing)
    bool foreignLink = false; // a link of another user stands in the way: nothing may be written
};
Target resolve(const QByteArray& path);

// Whether the file may be written: its mode has a write bit (root passes every permission
// check, but a file made read-only is refused by its mode too) and the process has the right.
bool mayWrite(const Target& target);

// Replaces the file at target.path with content. Normally through a temporary file in the same
// folder: written, given the old permissions, synced, renamed over, the folder synced. When the
// folder refuses the temporary file but the existing file is writable, the file is written in
// place instead, behind a journal in the user's state folder that the next start finishes
// (finishInterruptedWrite). False when the file system refuses; the file is then as it was
// (oldContent, its content before, lets a failed write in place be undone).
bool replace(const Target& target, const QByteArray& content, const QByteArray& oldContent);

// At start, before anything reads the file: a journal left by a write in place that did not
// finish is put into the file, and temporary files left by killed saves are removed.
void finishInterruptedWrite(const Target& target);

// The journal that a write in place of target leaves while it runs (in the state folder, named
// after the file's path). Empty when the process has no state folder.
QByteArray journalPath(const QByteArray& target);

} // namespace AtomicFile
