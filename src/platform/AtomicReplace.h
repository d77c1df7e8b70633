// The settings file replaced atomically and durably, so that a crash, a kill or a full disk
// leaves either the complete old or the complete new content.
#pragma once

#include <QByteArray>

#include <memory>
#include <sys/stat.h>

namespace AtomicFile {

// A folder reached by the path walk (resolve) and checked there, held open: every later step
// (reads, the temporary file and its rename, the write in place) goes through this descriptor,
// so it concerns the folder that was checked, whatever is renamed or linked meanwhile.
class CheckedFolder {
public:
    CheckedFolder(int fd, const struct stat& status) : m_fd(fd), m_status(status) {}
    ~CheckedFolder();
    CheckedFolder(const CheckedFolder&) = delete;
    CheckedFolder& operator=(const CheckedFolder&) = delete;

    int fd() const { return m_fd; }
    const struct stat& status() const { return m_status; }

private:
    int m_fd;
    struct stat m_status;
};

// The file that reads and writes go to, found by walking its path one component at a time from
// the root folder (or the working folder for a relative path), without following anything the
// kernel would follow on its own. Every folder on the way must belong to this user or to root
// (anyone else could swap what lies in it), and a symbolic link anywhere on the way is followed
// (so that it stays a link) only when it belongs to this user or to root. The file's own folder
// must moreover be closed to others (Ownership): someone else could have put the file there.
struct Target {
    QByteArray path;                             // the file itself, at the end of any links
    QByteArray name;                             // its name in folder
    std::shared_ptr<const CheckedFolder> folder; // its folder; none when a folder on the way is missing
    struct stat st {};                           // its status when it exists
    bool exists = false;
    int error = 0;             // errno of the failed look-up when it does not exist (ENOENT: missing)
    bool foreignLink = false;  // a link of another user stands in the way
    bool sharedFolder = false; // a folder on the way belongs to another user, or the file's folder
                               // may be written by others

    // Whether the file may be read or written at all.
    bool trusted() const { return !foreignLink && !sharedFolder; }
};
Target resolve(const QByteArray& path);

// Opens the target's file for reading (flags are added to O_RDONLY): the very file that was
// looked up, never a link, and never blocking on something put there meanwhile. -1 with errno
// set else (EACCES for another file in its place).
int openToRead(const Target& target, int flags = 0);

// Whether the file may be written: its mode has a write bit (root passes every permission
// check, but a file made read-only is refused by its mode too) and the process has the right.
bool mayWrite(const Target& target);

// Replaces the file at target with content. Normally through a temporary file in the same
// folder: written, given the old permissions, synced, renamed over, the folder synced. When the
// folder refuses the temporary file but the existing file is writable, the file is written in
// place instead, behind a journal in the user's state folder that the next start finishes
// (finishInterruptedWrite). False when the file system refuses; the file is then as it was
// (oldContent, its content before, lets a failed write in place be undone).
bool replace(const Target& target, const QByteArray& content, const QByteArray& oldContent);

} // namespace AtomicFile
