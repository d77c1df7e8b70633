// Qt's Japanese translation, from where Qt keeps its translations.
#include "desktop/QtJapanese.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <mutex>

namespace {

// The translation file is read at the first text Qt asks for, not at start-up: a program that
// waits in the notification area asks for none. Qt may ask from any thread.
class QtJapanese final : public QTranslator {
public:
    QtJapanese(QString folder, QObject* parent) : QTranslator(parent), m_folder(std::move(folder)) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        // Asked at once, as the translator is installed: the way the language is written, which
        // the file gives as left to right.
        if (qstrcmp(context, "QGuiApplication") == 0 && qstrcmp(sourceText, "QT_LAYOUT_DIRECTION") == 0)
            return QStringLiteral("LTR");
        // A file found at start-up but unreadable now leaves Qt's texts in English.
        std::call_once(m_loaded, [this] { (void)m_file.load(QString(FileName), m_folder); });
        return m_file.translate(context, sourceText, disambiguation, n);
    }
    bool isEmpty() const override { return false; }

    static constexpr QLatin1StringView FileName{"qtbase_ja"};

private:
    QString m_folder;
    mutable std::once_flag m_loaded;
    mutable QTranslator m_file;
};

} // namespace

bool installQtJapanese(QCoreApplication& app) {
    // By file name, not by the desktop's locale: the program speaks Japanese under any LANG.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + QLatin1Char('/') + QtJapanese::FileName + QLatin1String(".qm")))
        return false;
    QCoreApplication::installTranslator(new QtJapanese(folder, &app));
    return true;
}
