// Where the settings file lives: beside the executable, or in the user's config folder
// when the program is installed in a folder the user cannot write or others can.
#include "schedule/SettingsFile.h"

#include "platform/Ownership.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

FolderAccess folderAccessOf(const struct stat& folder, unsigned user, std::optional<unsigned> privateGroup,
                            bool writableByUser) {
    if (Ownership::othersMayWrite(folder, user, privateGroup))
        return FolderAccess::Shared;
    return writableByUser ? FolderAccess::Writable : FolderAccess::ReadOnly;
}

QString settingsPathFor(const SettingsPathInput& in) {
    const qsizetype slash = in.executablePath.lastIndexOf(QLatin1Char('/'));
    const QString folder = in.executablePath.left(slash + 1);
    QString name = in.executablePath.mid(slash + 1);
    // The extension is what follows the last dot; a leading dot only marks a hidden file.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    name += QStringLiteral(".INI");

    if (in.folder == FolderAccess::Writable || (in.folder == FolderAccess::ReadOnly && in.fileExists))
        return folder + name;

    // A relative $XDG_CONFIG_HOME is invalid and is ignored, as the XDG rules say.
    QString config = in.xdgConfigHome;
    if (config.isEmpty() || !config.startsWith(QLatin1Char('/')))
        config = in.home + QStringLiteral("/.config");
    while (config.size() > 1 && config.endsWith(QLatin1Char('/')))
        config.chop(1);
    return config + QStringLiteral("/tivoket/") + name;
}

QString settingsPathForThisProcess() {
    QString exe;
    if (QCoreApplication::instance())
        exe = QCoreApplication::applicationFilePath();
    if (exe.isEmpty())
        exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();

    SettingsPathInput in;
    in.executablePath = exe;
    const QByteArray folder = QFile::encodeName(QFileInfo(exe).absolutePath());
    struct stat st {};
    if (::stat(folder.constData(), &st) == 0) {
        // The user database is asked only when the group may write the folder: a start in an
        // ordinary folder loads none of its modules.
        const std::optional<unsigned> privateGroup =
            (st.st_mode & S_IWGRP) ? Ownership::privateGroupOf(::geteuid()) : std::nullopt;
        in.folder = folderAccessOf(st, ::geteuid(), privateGroup, ::access(folder.constData(), W_OK) == 0);
    } else {
        in.folder = FolderAccess::ReadOnly;
    }
    in.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    in.home = QDir::homePath();
    // The rule with a writable folder gives the path beside the executable.
    in.fileExists = QFileInfo::exists(settingsPathFor({exe, FolderAccess::Writable, false, {}, {}}));
    return settingsPathFor(in);
}
