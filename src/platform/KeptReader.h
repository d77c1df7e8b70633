// Reading the settings file's bytes: whole, and again and again through a kept descriptor.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace AtomicFile {

enum class ReadResult { Ok, Missing, Failed };

// The path in the file system's own encoding.
QByteArray nativePath(const QString& path);

// The largest settings file that is read; anything larger is refused, not loaded.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

// Reads the whole file at path into out. Failed, without blocking and without reading,
// when it is not a regular file (a FIFO, a device, a folder, a socket, a link to one of
// them) or is larger than MaxFileBytes; Missing when it does not exist.
ReadResult readWhole(const QByteArray& path, QByteArray& out);

// readWhole for a file that is read again and again (the settings file, at every check): the
// descriptor stays open between reads, and each read looks at the path afresh (one stat, or
// the status the caller has just taken) and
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
    // The same, with the path's status as the caller has just taken it (what stat() of the path
    // gives): one path look-up less.
    ReadResult read(const QByteArray& path, struct stat status, QByteArray& out);
    void close();
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    struct stat m_opened {}; // the open file's status when it was opened
    dev_t m_fileSystem = 0;  // the file system last looked at, and whether it keeps files open
    bool m_fileSystemKnown = false;
    bool m_keepOpen = false;
};

} // namespace AtomicFile
