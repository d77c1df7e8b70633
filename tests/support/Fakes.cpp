// The fake services' settings file lives in a temporary folder of the test.
#include "Fakes.h"

#include <QDir>
#include <QFile>

// Members initialise in declaration order, so dir must stay declared before iniPath, and
// settingsFile and the fakes before services, which is built from them.
FakeServices::FakeServices()
    : iniPath(dir.file(QStringLiteral("tivoket.INI"))),
      settingsFile(std::make_unique<SettingsFile>(iniPath)), services{*settingsFile, clock,  sound,   shell,
                                                                      power,         notify, notices, help,
                                                                      dialogs,       wake} {}

void FakeServices::writeIni(const QByteArray& content) {
    TempDir::writeBytes(iniPath, content);
}

QByteArray FakeServices::readIni() const {
    return TempDir::readBytes(iniPath);
}

bool FakeServices::refuseWrites() {
    // The old settings are lost here; mkdir would fail while a file holds the name.
    QFile::remove(iniPath);
    return QDir().mkdir(iniPath);
}

bool FakeServices::allowWrites() {
    // Removes only an empty folder and leaves no settings file behind.
    return QDir().rmdir(iniPath);
}
