// The steps of a durable write that the atomic replacement and the journal share: temporary
// files beside their target, writes that go on after short writes, syncs of files and folders.
#pragma once

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

namespace AtomicFile {

// Writes all of bytes to fd, going on after interrupted or short writes. False on an error.
bool writeFully(int fd, const QByteArray& bytes);

QByteArray folderOf(const QByteArray& path);
QByteArray baseOf(const QByteArray& path);

// Makes a rename or an unlink in the folder durable.
void syncFolder(const QByteArray& folder);

// Removes the temporary files of base that killed saves left in folder; nothing else.
void removeStaleTemporaries(const QByteArray& folder, const QByteArray& base);

// Creates a new temporary file for base in folder; fd < 0 and errno set when the folder refuses.
int createTemporary(const QByteArray& folder, const QByteArray& base, mode_t mode, QByteArray& temp);

// Writes content over the start of the open file and cuts it to that length, then syncs.
bool overwrite(int fd, const QByteArray& content);

// Opens the file for a write in place: the very file that was looked up, never a link.
int openInPlace(const QByteArray& path, const struct stat* expected);

} // namespace AtomicFile
