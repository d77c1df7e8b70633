// Enter, as Return and as the keypad's Enter, presses the focused push button in every window.
#include "Fakes.h"
#include "WindowTest.h"

#include "desktop/HelpWindow.h"
#include "windows/AboutBox.h"
#include "windows/GuideWindow.h"
#include "windows/MainWindow.h"
#include "windows/OptionsDialog.h"
#include "windows/ReminderPopup.h"
#include "windows/RowEditor.h"
#include "windows/SnoozeDialog.h"
#include "windows/WatchChooser.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

struct Case {
    const char* window;
    const char* button;
    WindowMaker create;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.window << '/' << c.button;
}

class EnterKeyTest : public testing::TestWithParam<Case> {};

TEST_P(EnterKeyTest, ReturnAndEnterPressTheFocusedButton) {
    FakeServices fs;
    // The tuner button of the chooser is there only when starting a program is switched on.
    fs.writeIni("[OPTION]\r\nPrgOnOff=0\r\n");
    Forms forms;
    const std::unique_ptr<QWidget> window = GetParam().create(forms, fs);
    if (auto* editor = qobject_cast<TForm4*>(window.get())) {
        editor->ListNo = 1; // a weekday list, whose empty row OK takes
        editor->RowNo = 1;
    }
    auto* button = window->findChild<QPushButton*>(QLatin1String(GetParam().button));
    ASSERT_NE(button, nullptr);
    button->setEnabled(true); // the help window's back button waits for a page to go back to
    QSignalSpy clicked(button, &QPushButton::clicked);
    int expected = 0;
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
        // Pressing may have hidden the window (or ended the dialog): show it again each time.
        window->show();
        QApplication::setActiveWindow(window.get());
        button->setFocus();
        ASSERT_TRUE(button->isVisible());
        QTest::keyClick(button, key, modifiers);
        EXPECT_EQ(clicked.count(), ++expected) << (key == Qt::Key_Return ? "Return" : "Enter");
    }
    window->hide();
}

INSTANTIATE_TEST_SUITE_P(
    EveryWindow, EnterKeyTest,
    testing::Values(
        Case{"Form1", "BitBtn1", makeWindow<TForm1>()}, Case{"Form1", "BitBtn7", makeWindow<TForm1>()},
        Case{"Form1", "BitBtn6", makeWindow<TForm1>()}, Case{"Form1", "BitBtn5", makeWindow<TForm1>()},
        Case{"Form1", "BitBtn2", makeWindow<TForm1>()}, Case{"Form1", "BitBtn3", makeWindow<TForm1>()},
        Case{"Form2", "Button1", makeWindow<TForm2>()}, Case{"Form2", "Button3", makeWindow<TForm2>()},
        Case{"Form2", "Button2", makeWindow<TForm2>()}, Case{"Form3", "BitBtn1", makeWindow<TForm3>()},
        Case{"Form3", "Button1", makeWindow<TForm3>()}, Case{"Form3", "Button2", makeWindow<TForm3>()},
        Case{"AboutBox", "OKButton", makeWindow<TAboutBox>()}, Case{"Form4", "Button1", makeWindow<TForm4>()},
        Case{"Form4", "Button2", makeWindow<TForm4>()}, Case{"Form4", "Button3", makeWindow<TForm4>()},
        Case{"Form5", "BitBtn1", makeWindow<TForm5>()}, Case{"Form5", "BitBtn2", makeWindow<TForm5>()},
        Case{"Form7", "Button1", makeWindow<TForm7>()}, Case{"Form7", "Button2", makeWindow<TForm7>()},
        Case{"Form8", "Button2", makeWindow<TForm8>()}, Case{"Form8", "Button5", makeWindow<TForm8>()},
        Case{"HelpWindow", "ContentsButton",
             [](Forms&, FakeServices&) { return std::make_unique<HelpWindow>(); }},
        Case{"HelpWindow", "BackButton",
             [](Forms&, FakeServices&) { return std::make_unique<HelpWindow>(); }}),
    [](const testing::TestParamInfo<Case>& info) {
        return std::string(info.param.window) + "_" + info.param.button;
    });

} // namespace
