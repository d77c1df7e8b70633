// Enter, as Return and as the keypad's Enter, presses the focused push button in every window.
#include "Fakes.h"

#include "platform/HelpWindow.h"
#include "reminder/ReminderPopup.h"
#include "reminder/SnoozeDialog.h"
#include "reminder/WatchChooser.h"
#include "ui/AboutBox.h"
#include "ui/MainWindow.h"
#include "ui/OptionsDialog.h"
#include "ui/RowEditor.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <type_traits>

namespace {

using Make = std::function<std::unique_ptr<QWidget>(Forms&, FakeServices&)>;

template <typename Window> Make make() {
    return [](Forms& forms, FakeServices& fs) {
        auto window = std::make_unique<Window>(forms, fs.services);
        if constexpr (std::is_same_v<Window, TForm4>) {
            window->ListNo = 1; // a weekday list, whose empty row OK takes
            window->RowNo = 1;
        }
        return window;
    };
}

struct Case {
    const char* window;
    const char* button;
    Make create;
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
    testing::Values(Case{"Form1", "BitBtn1", make<TForm1>()}, Case{"Form1", "BitBtn7", make<TForm1>()},
                    Case{"Form1", "BitBtn6", make<TForm1>()}, Case{"Form1", "BitBtn5", make<TForm1>()},
                    Case{"Form1", "BitBtn2", make<TForm1>()}, Case{"Form1", "BitBtn3", make<TForm1>()},
                    Case{"Form2", "Button1", make<TForm2>()}, Case{"Form2", "Button3", make<TForm2>()},
                    Case{"Form2", "Button2", make<TForm2>()}, Case{"Form3", "BitBtn1", make<TForm3>()},
                    Case{"Form3", "Button1", make<TForm3>()}, Case{"Form3", "Button2", make<TForm3>()},
                    Case{"AboutBox", "OKButton", make<TAboutBox>()}, Case{"Form4", "Button1", make<TForm4>()},
                    Case{"Form4", "Button2", make<TForm4>()}, Case{"Form4", "Button3", make<TForm4>()},
                    Case{"Form5", "BitBtn1", make<TForm5>()}, Case{"Form5", "BitBtn2", make<TForm5>()},
                    Case{"Form7", "Button1", make<TForm7>()}, Case{"Form7", "Button2", make<TForm7>()},
                    Case{"HelpWindow", "ContentsButton",
                         [](Forms&, FakeServices&) { return std::make_unique<HelpWindow>(); }},
                    Case{"HelpWindow", "BackButton",
                         [](Forms&, FakeServices&) { return std::make_unique<HelpWindow>(); }}),
    [](const testing::TestParamInfo<Case>& info) {
        return std::string(info.param.window) + "_" + info.param.button;
    });

} // namespace
