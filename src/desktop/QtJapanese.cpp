// Qt's Japanese translation, from where Qt keeps its translations.
#include "desktop/QtJapanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtJapanese(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    // By file name, not by the desktop's locale: the program speaks Japanese under any LANG.
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
