// When the settings file refuses the last save before the program ends, its whole new content
// goes to a rescue copy in the user's state folder instead of being lost.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace RescueCopy {

// "<name>-rescue-<yyyyMMdd-HHmmss>.INI" in folder, <name> being the settings file's name
// without its extension; "-2", "-3" … before ".INI" when that name is taken. The file is new
// (never written over), mode 0600, synced. Returns its path, or empty with *problem set.
QString write(const QString& folder, const QString& settingsPath, const QByteArray& content,
              const QDateTime& when, QString* problem = nullptr);

} // namespace RescueCopy
