// The single-instance guard: a lock file in the user's runtime folder, taken in one step.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

class InstanceLock {
public:
    enum class Result {
        Acquired,      // this process is the one instance
        HeldByAnother, // a live instance holds the lock
        Unavailable,   // no safe folder or the lock file cannot be made: run without the guard
    };

    // folder: where "tivoket.lock" lives; an empty folder gives Unavailable.
    explicit InstanceLock(const QString& folder = runtimeFolder());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Never waits. A lock left by a process that no longer runs is taken over.
    Result tryLock();
    QString path() const { return m_path; }

    // XDG_RUNTIME_DIR when it names a folder; else <temp>/tivoket-<uid>, made with mode 0700
    // and used only when it is a real folder owned by this user that nobody else may enter.
    // Empty when neither can be used.
    static QString runtimeFolder();
    static QString runtimeFolderFor(const QString& xdgRuntimeDir, const QString& tempRoot, unsigned uid);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_file;
};
