// What a screen reader says for each control: every control the keyboard can reach in every
// window has a name, the control's hint or the text of its label.
#include "Fakes.h"
#include "WindowTest.h"

#include "schedule/Options.h"
#include "windows/AboutBox.h"
#include "windows/MainWindow.h"
#include "windows/NoticeWindow.h"
#include "windows/OptionsDialog.h"
#include "windows/ReminderPopup.h"
#include "windows/RowEditor.h"
#include "windows/SnoozeDialog.h"
#include "windows/WatchChooser.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

// A widget without an accessible interface gives an empty string, so the test reports it as a
// control without a name instead of crashing on a null pointer.
QString spokenName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// One window to test. The window text labels the case in the test's name and in failure output;
// create makes the window from the forms and the fake services.
struct Case {
    const char* window;
    WindowMaker create;
    // Some controls and the names they must have.
    std::vector<std::pair<const char*, QString>> names;
};

// GoogleTest prints the parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.window;
}

class AccessibleNameTest : public testing::TestWithParam<Case> {};

// Shows the window, gathers what the Tab key can reach, and requires a name of each control found.
// After that the listed controls must have exactly the expected names.
TEST_P(AccessibleNameTest, EveryFocusableControlHasAName) {
    FakeServices fs;
    // Without this key the chooser takes starting a program as switched off and hides BitBtn1, and
    // collect passes over hidden controls.
    fs.writeIni("[OPTION]\r\nPrgOnOff=0\r\n");
    Forms forms;
    // Declared after fs and forms, so it is destroyed before them; windows such as TForm3 keep
    // references to the forms and services they were given.
    const std::unique_ptr<QWidget> window = GetParam().create(forms, fs);
    if (auto* editor = qobject_cast<TForm4*>(window.get())) {
        editor->ListNo = EverydayList; // every box of the editor
        editor->RowNo = 1;
    }
    window->show();
    // The controls on every page of a window with tabs.
    std::vector<QWidget*> controls;
    // Only the TabFocus bit counts: StrongFocus contains it, ClickFocus does not. isVisible() is
    // false on a page that is not current, and a control with a focus proxy hands its focus on.
    // Controls outside the tabs are seen again on every page, hence the search for duplicates.
    const auto collect = [&] {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && !w->focusProxy() &&
                std::find(controls.begin(), controls.end(), w) == controls.end())
                controls.push_back(w);
        }
    };
    const auto tabs = window->findChildren<QTabWidget*>();
    if (tabs.isEmpty()) {
        collect();
    } else {
        // Each page has to be made current before collecting, because its controls are not visible
        // until then. The pointers stay valid when the page changes, so the names can be checked
        // after the loop.
        for (int page = 0; page < tabs.first()->count(); ++page) {
            tabs.first()->setCurrentIndex(page);
            collect();
        }
    }
    // With no controls the loop over names below would pass without having checked anything.
    ASSERT_FALSE(controls.empty());
    // Each option's field in the options dialog is one of them, so it is named as well.
    if (qobject_cast<TForm5*>(window.get())) {
        for (const Options::Option& option : Options::table()) {
            // An option without a field has no control to look for. For the others, field is
            // compared with the object name of the collected controls.
            if (!option.field)
                continue;
            const bool reached = std::any_of(controls.begin(), controls.end(), [&](const QWidget* w) {
                return w->objectName() == QLatin1String(option.field);
            });
            EXPECT_TRUE(reached) << option.key << ": no control " << option.field << " the keyboard reaches";
        }
    }
    for (QWidget* control : controls) {
        // Gives the failure message something to identify the control by: its object name or, if
        // it has none, its class and its parent's object name. The parent cannot be null, since
        // findChildren returns only descendants of the window.
        const QString what = control->objectName().isEmpty()
                                 ? QString::fromLatin1(control->metaObject()->className()) +
                                       QStringLiteral(" in ") + control->parentWidget()->objectName()
                                 : control->objectName();
        EXPECT_FALSE(spokenName(control).isEmpty()) << what.toStdString();
    }
    for (const auto& [name, spoken] : GetParam().names) {
        // Searched for in the whole window, not just among the collected controls, so a listed
        // control need not be one that Tab reaches.
        auto* control = window->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        // An editable box is spoken through its edit field, which takes the focus (the box's
        // own name is the text it holds).
        if (auto* box = qobject_cast<QComboBox*>(control); box && box->isEditable())
            control = box->lineEdit();
        EXPECT_EQ(spokenName(control), spoken) << name;
    }
    window->hide();
}

// The last argument turns the window text into the end of the test name, as in
// EveryWindow/AccessibleNameTest.EveryFocusableControlHasAName/Form7. GoogleTest wants these
// endings unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryWindow, AccessibleNameTest,
    testing::Values(Case{"Form1",
                         makeWindow<TForm1>(),
                         {{"BitBtn1", QStringLiteral("番組ソート")},
                          {"BitBtn5", QStringLiteral("ヘルプ （[F1]キーでも表示）")},
                          {"BitBtn3", QStringLiteral("終了")},
                          {"StringGrid1", QStringLiteral("SUN")},
                          {"StringGrid9", QStringLiteral("Everyday")}}},
                    Case{"Form2", makeWindow<TForm2>(), {{"Button3", QStringLiteral("時間延長")}}},
                    Case{"Form3",
                         makeWindow<TForm3>(),
                         {{"Button2", QStringLiteral("シャットダウンしてからＴＶを見に行く")}}},
                    Case{"AboutBox", makeWindow<TAboutBox>(), {{"OKButton", QStringLiteral("OK")}}},
                    Case{"Form4",
                         makeWindow<TForm4>(),
                         {{"ComboBox1", QStringLiteral("AM/PM")},
                          {"ComboBox5", QStringLiteral("自")},
                          {"Edit1", QStringLiteral("番組名")},
                          {"Edit2", QStringLiteral("チャンネル")}}},
                    Case{"Form5",
                         makeWindow<TForm5>(),
                         {{"Edit141", QStringLiteral("事前表示")},
                          {"Edit142", QStringLiteral("お知らせ時に鳴らすWAVEファイルの指定")},
                          {"Edit1", QStringLiteral("お知らせ時に起動するＴＶ再生ソフト")},
                          {"CheckBox2", QStringLiteral("起動時アイコン化")}}},
                    Case{"Form7",
                         makeWindow<TForm7>(),
                         {{"ComboBox1", QStringLiteral("延長時間はどのくらいにしますぅ？")}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.window); });

// The reminder is an alert whose description is what it says, also when a snooze brings its
// lines back; without its lines (a row without a channel) it says only the title.
TEST(ReminderAccessible, IsAnAlertThatCarriesItsLines) {
    FakeServices fs;
    Forms forms;
    // makeForm also enters the popup in forms, as the running program does through WindowSet.
    auto popup = makeForm<TForm2>(forms, fs.services);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(popup.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::AlertMessage);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Tivoket"));

    // The two lines are expected in one description, joined by a line break.
    popup->Announce({QStringLiteral("ニュースの時間ですぅ！"), QStringLiteral("８チャンに急ぐですぅ！")});
    EXPECT_EQ(accessible->text(QAccessible::Description),
              QStringLiteral("ニュースの時間ですぅ！\n８チャンに急ぐですぅ！"));
    // Sets up the return from a snooze by hand: the saved lines are filled in and the timer's slot
    // is called directly, so the test does not wait. With the second line empty, the description
    // must be the first line alone, with no line break left at its end.
    popup->SavedCaption1 = QStringLiteral("ドラマの時間ですぅ！");
    popup->SavedCaption2.clear();
    popup->hide();
    popup->Timer1Timer();
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("ドラマの時間ですぅ！"));
    popup->hide();

    // The chooser is never shown here: its role and description are set in the constructor.
    auto chooser = makeForm<TForm3>(forms, fs.services);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(chooser.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Description), QStringLiteral("どうやってＴＶを見ますぅ？"));
}

// The notice is a notification that says its text; the row editor says its heading line.
TEST(NoticeAndEditorAccessible, SayWhatTheyShow) {
    FakeServices fs;
    Forms forms;
    auto notice = makeForm<TForm6>(forms, fs.services);
    notice->ShowNotice(QStringLiteral("編集データを登録しました。"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(notice.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Notification);
    // The name only has to exist; the notice's own text is expected in the description.
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("編集データを登録しました。"));
    notice->Timer1Timer();

    auto editor = makeForm<TForm4>(forms, fs.services);
    // List and row are set before show(), and the heading is read only afterwards.
    editor->ListNo = 3;
    editor->RowNo = 12;
    editor->show();
    const QString heading = editor->Label1->text();
    // The heading is compared with the label's own text below, so an empty label would let those
    // comparisons pass with nothing spoken.
    EXPECT_FALSE(heading.isEmpty());
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(editor->Panel2);
    ASSERT_NE(panel, nullptr);
    // The same heading is expected in two places: as the name of Panel2 and as the description of
    // the whole window.
    EXPECT_EQ(panel->text(QAccessible::Name), heading);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(editor.get())->text(QAccessible::Description), heading);
    editor->hide();
}

} // namespace
