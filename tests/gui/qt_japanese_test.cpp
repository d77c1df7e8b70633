// Qt's own texts in Japanese: the edit fields' context menu and the file-open dialog, under any
// desktop language.
#include "desktop/QtJapanese.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace {

class QtJapaneseTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The tests run under LANG=C: the translation must not depend on the desktop's language.
        installed = installQtJapanese(*QCoreApplication::instance());
    }
    static bool installed;
};
bool QtJapaneseTest::installed = false;

TEST_F(QtJapaneseTest, IsInstalledWhateverTheLanguage) {
    EXPECT_TRUE(installed) << "Qt's Japanese translation is missing (qt6-translations-l10n)";
    // The one text answered before the file is read says what the file says.
    QTranslator file;
    ASSERT_TRUE(file.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    const char* direction = "QT_LAYOUT_DIRECTION";
    const char* note = "Translate this string to the string 'LTR' in left-to-right languages or to 'RTL' in "
                       "right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.";
    EXPECT_EQ(QCoreApplication::translate("QGuiApplication", direction, note),
              file.translate("QGuiApplication", direction, note));
}

TEST_F(QtJapaneseTest, TheEditMenuIsJapanese) {
    QLineEdit edit(QStringLiteral("ニュース"));
    edit.selectAll();
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    EXPECT_TRUE(texts.contains(QStringLiteral("コピー(&C)"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("貼り付け(&P)"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("&Copy")));
}

TEST_F(QtJapaneseTest, TheFileDialogIsJapanese) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    auto* fileName = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(lookIn, nullptr);
    ASSERT_NE(fileName, nullptr);
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    EXPECT_TRUE(fileName->text().contains(QStringLiteral("ファイル名"))) << fileName->text().toStdString();
}

} // namespace
