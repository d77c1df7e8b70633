// The single-instance guard: a lock file in a folder of the user's own, taken in one step.
#pragma once

#include <QString>
#include <memory>
#include <unistd.h>

class QLockFile;

class InstanceLock {
public:
    enum class Result {
        Acquired,      // this process is the one instance
        HeldByAnother, // a live instance of this user holds the lock
        Unavailable,   // no safe folder, the lock file cannot be made, or a lock file of
                       // another user is in the way: run without the guard (problem() says why)
    };

    // In runtimeFolder().
    InstanceLock();
    // folder: where "tivoket.lock" lives; an empty folder gives Unavailable. uid: the user
    // whose instance this is (this process's user but in tests).
    explicit InstanceLock(const QString& folder, unsigned uid = ::getuid());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Never waits. A lock left by a process that no longer runs is taken over.
    Result tryLock();
    // Gives the lock up before the program ends (the file goes); nothing when not held.
    void release();
    QString path() const { return m_path; }
    // Why the guard is not available, for the user; empty otherwise.
    QString problem() const { return m_problem; }

    // XDG_RUNTIME_DIR when it is a folder of this user's own that nobody else may enter;
    // else the user's private state folder (made with mode 0700). A folder that others may
    // enter or that belongs to someone else is never used. Empty (with *problem) when
    // neither can be used.
    static QString runtimeFolder(QString* problem = nullptr);
    // The same rule over given values; stateFolder is made private as StateFolder does.
    static QString runtimeFolderFor(const QString& xdgRuntimeDir, const QString& stateFolder, unsigned uid,
                                    QString* problem = nullptr);

private:
    void open(const QString& folder);

    QString m_path;
    QString m_problem;
    unsigned m_uid;
    std::unique_ptr<QLockFile> m_file;
};
