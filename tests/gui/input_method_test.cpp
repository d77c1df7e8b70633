// The fields that take only half-width text (the editor's boxes, the minutes, the two paths, the
// snooze minutes): what they tell an input-method frontend, and full-width digits taken as digits.
#include "WindowTest.h"

#include "schedule/Options.h"
#include "windows/NoticeWindow.h"
#include "windows/OptionsDialog.h"
#include "windows/RowEditor.h"
#include "windows/SnoozeDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// What the fcitx5 and ibus frontends ask the focused object before they take its keys.
bool asksForInputMethod(QWidget* focused) {
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
    QApplication::sendEvent(focused, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// Text committed by an input method, as a frontend sends it to the focused object.
void commit(QWidget* focused, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(focused, &event);
}

// A key that carries a full-width character, as an input method's direct mode may send it.
void typeKey(QWidget* focused, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focused, &press);
    }
}

class InputMethodTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        notice = makeForm<TForm6>();
        editor = makeForm<TForm4>();
        options = makeForm<TForm5>();
        snooze = makeForm<TForm7>();
    }
    std::unique_ptr<TForm6> notice;
    std::unique_ptr<TForm4> editor;
    std::unique_ptr<TForm5> options;
    std::unique_ptr<TForm7> snooze;
};

TEST_F(InputMethodTest, HalfWidthFieldsAnswerThatTheInputMethodIsOffAndTheTitleThatItIsOn) {
    std::vector<std::pair<const char*, QWidget*>> off = {
        {"AM/PM", editor->ComboBox1},  {"hour", editor->ComboBox2},
        {"minute", editor->ComboBox3}, {"day", editor->ComboBox4},
        {"from", editor->ComboBox5},   {"to", editor->ComboBox6},
        {"snooze", snooze->ComboBox1}, {"snooze's line edit", snooze->ComboBox1->lineEdit()}};
    // Every text of the options: minutes, paths, addresses.
    for (const Options::Option& option : Options::table()) {
        if (option.field && !option.isSwitch()) {
            QWidget* field = options->findChild<QWidget*>(QLatin1String(option.field));
            ASSERT_NE(field, nullptr) << option.key << ": no field " << option.field;
            off.emplace_back(option.key, field);
        }
    }
    for (const auto& [name, field] : off)
        EXPECT_FALSE(asksForInputMethod(field)) << name;
    EXPECT_TRUE(asksForInputMethod(editor->Edit1));
    EXPECT_TRUE(asksForInputMethod(editor->Edit2));
}

TEST_F(InputMethodTest, FullWidthDigitsInTheEditorsNumberBoxesAreTakenAsDigits) {
    editor->ListNo = SpecialList; // the day box too
    editor->RowNo = 1;
    editor->show();
    commit(editor->ComboBox2, QStringLiteral("８"));
    typeKey(editor->ComboBox3, QStringLiteral("３０"));
    commit(editor->ComboBox4, QStringLiteral("１"));
    typeKey(editor->ComboBox4, QStringLiteral("２"));
    editor->ComboBox1->setCurrentIndex(1);
    editor->Edit1->setText(QStringLiteral("ニュース"));
    EXPECT_EQ(editor->ComboBox2->currentText(), QStringLiteral("8"));
    EXPECT_EQ(editor->ComboBox3->currentText(), QStringLiteral("30"));
    EXPECT_EQ(editor->ComboBox4->currentText(), QStringLiteral("12"));

    editor->Button1Click();
    EXPECT_EQ(editor->result(), 1);
    EXPECT_EQ(editor->hh, QByteArrayLiteral("8"));
    EXPECT_EQ(editor->mm, QByteArrayLiteral("30"));
    EXPECT_EQ(editor->da, QByteArrayLiteral("12"));
    // Out of range stays out of range, however it is written.
    editor->show();
    editor->ComboBox2->lineEdit()->selectAll();
    typeKey(editor->ComboBox2, QStringLiteral("１"));
    EXPECT_EQ(editor->ComboBox2->currentText(), QStringLiteral("1"));
    typeKey(editor->ComboBox2, QStringLiteral("２"));
    EXPECT_TRUE(editor->ComboBox2->currentText().isEmpty());
}

TEST_F(InputMethodTest, FullWidthMinutesAreTakenAsDigitsWithoutTheRangeMessage) {
    options->show();
    options->Edit141->selectAll();
    typeKey(options->Edit141, QStringLiteral("２"));
    commit(options->Edit141, QStringLiteral("５"));
    EXPECT_EQ(options->Edit141->text(), QStringLiteral("25"));
    EXPECT_TRUE(fs.dialogs.boxes.empty());
    options->BitBtn1Click();
    EXPECT_EQ(fs.settingsFile->readString("OPTION", "min"), QByteArrayLiteral("25"));
}

TEST_F(InputMethodTest, PathsTakeCommittedFullWidthDigitsAsDigitsButKeepOtherText) {
    options->show();
    options->Edit142->clear();
    commit(options->Edit142, QStringLiteral("/音/１２.wav"));
    EXPECT_EQ(options->Edit142->text(), QStringLiteral("/音/12.wav"));
}

TEST_F(InputMethodTest, CommittedFullWidthSnoozeMinutesAreTakenAsDigits) {
    snooze->show();
    snooze->ComboBox1->lineEdit()->selectAll();
    commit(snooze->ComboBox1, QStringLiteral("４５"));
    EXPECT_EQ(snooze->ComboBox1->currentText(), QStringLiteral("45"));
    snooze->Button1Click();
    EXPECT_EQ(snooze->result(), 1);
    EXPECT_TRUE(fs.dialogs.boxes.empty());
}

} // namespace
