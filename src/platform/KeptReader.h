// Reading the settings file's bytes: whole, and again and again through a kept descriptor.
#pragma once

#include "platform/AtomicReplace.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <sys/stat.h>

namespace AtomicFile {

enum class ReadResult { Ok, Missing, Failed };

// The path in the file system's own encoding.
QByteArray nativePath(const QString& path);

// The largest settings file that is read; anything larger is refused, not loaded.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

// Reads the whole file of a target just resolved into out, through its checked folder. Failed,
// without blocking and without reading, when the target is not to be trusted, when it is not a
// regular file (a FIFO, a device, a folder, a socket, a link to one of them) or is larger than
// MaxFileBytes; Missing when it does not exist.
ReadResult readWhole(const Target& target, QByteArray& out);

// readWhole of resolve(path) for a file that is read again and again (the settings file, at
// every check): the file's descriptor and its checked folder's stay open between reads. A read
// looks at the path afresh with one stat (by the kernel's own look-up, used only to tell whether
// the path still leads to the open file, unchanged in its status) and one fstat of the checked
// folder (still closed to others), and reads the file's present bytes from the start (one
// pread). Anything else (another file at the path, a replaced or renamed file, new permissions
// or owner, an edit in place) walks the path again (resolve) and opens the file afresh, so every
// read gives what readWhole would give at that moment. The descriptors are closed as soon as
// the path leads to nothing readable. On a file system where a kept descriptor could miss a
// change (a network file system, an overlay, anything unknown) they are closed after each read.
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
    ReadResult readOpen(off_t size, QByteArray& out);

    int m_fd = -1;
    struct stat m_opened {};                       // the open file's status when it was opened
    QByteArray m_path;                             // the path it was found at
    std::shared_ptr<const CheckedFolder> m_folder; // the folder the walk found it in
    dev_t m_fileSystem = 0; // the file system last looked at, and whether it keeps files open
    bool m_fileSystemKnown = false;
    bool m_keepOpen = false;
};

} // namespace AtomicFile
