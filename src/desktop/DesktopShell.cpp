// Starting the TV-viewer program, or opening a file with the desktop's default application.
#include "desktop/DesktopShell.h"

#include "platform/Cp932.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool DesktopShell::open(const QByteArray& path) {
    // The setting is one file name, never a command line: nothing here goes through a
    // shell, and text that does not name an existing file starts nothing.
    const std::optional<QString> name = Cp932::decode(path);
    if (!name || name->isEmpty())
        return false;
    const QFileInfo info(*name);
    if (!info.exists())
        return false;
    const QString file = info.absoluteFilePath();
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(file, {});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
