// Qt's own texts in Japanese, like the rest of the program: the file-open dialog, the edit
// fields' context menu, whatever language the desktop is set to.
#pragma once

class QCoreApplication;

// Installs Qt's Japanese translation on app. False when the translation is not installed
// (Debian package qt6-translations-l10n); Qt's texts then stay English.
bool installQtJapanese(QCoreApplication& app);
