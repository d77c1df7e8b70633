// Single-instance guard over QLockFile: O_EXCL creation makes taking the lock atomic.
#include "platform/InstanceLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPrivateFolderOf(const QByteArray& path, unsigned uid) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

} // namespace

QString InstanceLock::runtimeFolderFor(const QString& xdgRuntimeDir, const QString& tempRoot, unsigned uid) {
    if (!xdgRuntimeDir.isEmpty() && QFileInfo(xdgRuntimeDir).isDir())
        return xdgRuntimeDir;
    if (tempRoot.isEmpty())
        return {};
    const QString folder = tempRoot + QStringLiteral("/tivoket-%1").arg(uid);
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // An existing entry may have been planted by someone else: use it only when it is ours.
    return isPrivateFolderOf(native, uid) ? folder : QString();
}

QString InstanceLock::runtimeFolder() {
    return runtimeFolderFor(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), ::getuid());
}

InstanceLock::InstanceLock(const QString& folder) {
    if (folder.isEmpty())
        return;
    m_path = folder + QStringLiteral("/tivoket.lock");
    m_file = std::make_unique<QLockFile>(m_path);
    // The lock lives as long as the program; age alone never makes it stale.
    m_file->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

InstanceLock::Result InstanceLock::tryLock() {
    if (!m_file)
        return Result::Unavailable;
    if (m_file->isLocked() || m_file->tryLock(0))
        return Result::Acquired;
    return m_file->error() == QLockFile::LockFailedError ? Result::HeldByAnother : Result::Unavailable;
}
