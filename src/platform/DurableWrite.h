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

// Makes a rename or an unlink in the open folder durable.
void syncFolder(int folder);

// Removes the temporary files of base that killed saves left in the open folder; nothing else.
void removeStaleTemporaries(int folder, const QByteArray& base);

// Creates a new temporary file for base in the open folder, never through a link; temp is its
// name there. fd < 0 and errno set when the folder refuses.
int createTemporary(int folder, const QByteArray& base, mode_t mode, QByteArray& temp);

// A write in place goes in steps of this many bytes, each at an offset that is a multiple of it:
// a step lies within one page, which a kill does not cut, so a cut write leaves the file as it
// was after one of its steps (what the journal's check relies on).
constexpr qsizetype InPlaceStep = 4096;

// Writes content over the start of the open file in steps of InPlaceStep and cuts it to that
// length, then syncs.
bool overwrite(int fd, const QByteArray& content);

// Opens the file name of the open folder for a write in place: the very file that was looked up
// (expected), never a link.
int openInPlace(int folder, const QByteArray& name, const struct stat* expected);

} // namespace AtomicFile
