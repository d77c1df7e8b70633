// The settings file replaced atomically and durably, so that a crash, a kill or a full disk
// leaves either the complete old or the complete new content.
#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace AtomicFile {

// The file that reads and writes go to. A symbolic link is followed (so that it stays a link)
// only when it belongs to this user or to root; a link planted by anyone else is not followed
// at all. A file in a folder that others may write (Ownership) is not used either: someone
// else could have put it there.
struct Target {
    QByteArray path;   // the file itself, at the end of any links
    struct stat st {}; // its status when it exists
    bool exists = false;
    int error = 0;             // errno of the failed look-up when it does not exist (ENOENT: missing)
    bool foreignLink = false;  // a link of another user stands in the way
    bool sharedFolder = false; // the file's folder may be written by others

    // Whether the file may be read or written at all.
    bool trusted() const { return !foreignLink && !sharedFolder; }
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

} // namespace AtomicFile
