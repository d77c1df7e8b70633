// The fake services' settings file lives in a temporary folder of the test.
#include "Fakes.h"

#include "TempDir.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
QString makeFolder() {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tivoket-gui-XXXXXX"));
    dir.setAutoRemove(false);
    return dir.path();
}
} // namespace

FakeServices::FakeServices()
    : folder(makeFolder()), iniPath(folder + QStringLiteral("/tivoket.INI")),
      settingsFile(std::make_unique<SettingsFile>(iniPath)),
      services{*settingsFile, clock, sound, shell, power, notify, help, dialogs} {}

FakeServices::~FakeServices() {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::WriteOwner);
    QDir(folder).removeRecursively();
}

void FakeServices::writeIni(const QByteArray& content) { TempDir::writeBytes(iniPath, content); }

QByteArray FakeServices::readIni() const { return TempDir::readBytes(iniPath); }
