// Single-instance guard over QLockFile: O_EXCL creation makes taking the lock atomic.
#include "desktop/InstanceLock.h"

#include "platform/StateFolder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPrivateFolderOf(const QString& path, unsigned uid) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

} // namespace

QString InstanceLock::runtimeFolderFor(const QString& xdgRuntimeDir, const QString& stateFolder, unsigned uid,
                                       QString* problem) {
    // Anyone who may write the folder could take the lock away or put one in its place.
    if (!xdgRuntimeDir.isEmpty() && QDir::isAbsolutePath(xdgRuntimeDir) &&
        isPrivateFolderOf(xdgRuntimeDir, uid))
        return xdgRuntimeDir;
    if (StateFolder::makePrivate(stateFolder, uid, problem))
        return QDir::cleanPath(stateFolder);
    return {};
}

QString InstanceLock::runtimeFolder(QString* problem) {
    return runtimeFolderFor(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                            StateFolder::pathFor(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath()),
                            ::getuid(), problem);
}

InstanceLock::InstanceLock() : m_uid(::getuid()) {
    QString why;
    const QString folder = runtimeFolder(&why);
    open(folder);
    if (folder.isEmpty() && !why.isEmpty())
        m_problem = why;
}

InstanceLock::InstanceLock(const QString& folder, unsigned uid) : m_uid(uid) {
    open(folder);
}

void InstanceLock::open(const QString& folder) {
    if (folder.isEmpty()) {
        m_problem = QStringLiteral("no private folder for the lock file");
        return;
    }
    m_path = folder + QStringLiteral("/tivoket.lock");
    m_file = std::make_unique<QLockFile>(m_path);
    // The lock lives as long as the program; age alone never makes it stale.
    m_file->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

void InstanceLock::release() {
    if (m_file && m_file->isLocked())
        m_file->unlock();
}

InstanceLock::Result InstanceLock::tryLock() {
    if (!m_file)
        return Result::Unavailable;
    if (m_file->isLocked() || m_file->tryLock(0)) {
        m_problem.clear();
        return Result::Acquired;
    }
    if (m_file->error() != QLockFile::LockFailedError) {
        m_problem = QStringLiteral("the lock file %1 cannot be made").arg(m_path);
        return Result::Unavailable;
    }
    // Only an instance of this user's stops this one; a lock file of someone else (root's,
    // say, left in this folder) says nothing about this user's instances.
    struct stat st {};
    if (::lstat(QFile::encodeName(m_path).constData(), &st) == 0 && st.st_uid != m_uid) {
        m_problem = QStringLiteral("the lock file %1 belongs to another user (uid %2); remove it")
                        .arg(m_path)
                        .arg(st.st_uid);
        return Result::Unavailable;
    }
    return Result::HeldByAnother;
}
