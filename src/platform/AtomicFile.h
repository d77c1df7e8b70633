// The settings file's bytes on disk: read whole, and replaced atomically and durably, so that
// a crash, a kill or a full disk leaves either the complete old or the complete new content.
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

// The file a write replaces (a symbolic link's target, so that the link stays a link) and
// whether it exists; st receives its status.
QByteArray targetPath(const QByteArray& path, struct stat& st, bool& exists);

// Replaces the file at target with content through a temporary file in the same folder:
// written, given old's permissions (when old is set), synced, renamed over. False when the
// file system refuses; the file is then exactly as it was.
bool replace(const QByteArray& target, const QByteArray& content, const struct stat* old);

} // namespace AtomicFile
