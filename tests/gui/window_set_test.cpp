// The window set: only the main window at start-up, every other window on its first need.
#include "ProgramParts.h"
#include "WindowTest.h"

#include "windows/AboutBox.h"
#include "windows/GuideWindow.h"
#include "windows/MainWindow.h"
#include "windows/NoticeWindow.h"
#include "windows/OptionsDialog.h"
#include "windows/ReminderPopup.h"
#include "windows/RowEditor.h"
#include "windows/SnoozeDialog.h"
#include "windows/WatchChooser.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class WindowSetTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        fs.writeIni("[OPTION]\r\nStartUp=1\r\n");
    }
};

// In the notification area alone, nothing with a text has been made: no other window, and
// the main window without its toolbar, clock line and grids.
TEST_F(WindowSetTest, AtRestOnlyTheMainWindowIsMadeWithoutItsFace) {
    WindowSet set;
    set.create(forms, fs.services);
    ASSERT_NE(forms.Form1, nullptr);
    const ProgramParts parts(forms, fs, *forms.Form1);
    EXPECT_FALSE(forms.Form1->isVisible());
    EXPECT_EQ(QApplication::allWidgets(), QWidgetList{forms.Form1});
    EXPECT_TRUE(forms.Form1->findChildren<QWidget*>().isEmpty());
    EXPECT_TRUE(parts.engine.Timer1->isActive()); // the reminder check runs all the same
    EXPECT_EQ(forms.Form2, nullptr);
    EXPECT_EQ(forms.Form3, nullptr);
    EXPECT_EQ(forms.AboutBox, nullptr);
    EXPECT_EQ(forms.Form4, nullptr);
    EXPECT_EQ(forms.Form5, nullptr);
    EXPECT_EQ(forms.Form6, nullptr);
    EXPECT_EQ(forms.Form7, nullptr);
    EXPECT_EQ(forms.Form8, nullptr);
}

TEST_F(WindowSetTest, EachWindowIsMadeHiddenOnItsFirstNeedAndOnlyOnce) {
    {
        WindowSet set;
        set.create(forms, fs.services);
        const auto once = [this](auto* made, auto* entry, auto* again) {
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made, entry);
            EXPECT_EQ(made, again);
            EXPECT_FALSE(made->isVisible());
        };
        once(forms.need<TForm2>(), forms.Form2, forms.need<TForm2>());
        once(forms.need<TForm3>(), forms.Form3, forms.need<TForm3>());
        once(forms.need<TAboutBox>(), forms.AboutBox, forms.need<TAboutBox>());
        once(forms.need<TForm4>(), forms.Form4, forms.need<TForm4>());
        once(forms.need<TForm5>(), forms.Form5, forms.need<TForm5>());
        once(forms.need<TForm6>(), forms.Form6, forms.need<TForm6>());
        once(forms.need<TForm7>(), forms.Form7, forms.need<TForm7>());
        once(forms.need<TForm8>(), forms.Form8, forms.need<TForm8>());
        EXPECT_EQ(forms.need<TForm1>(), forms.Form1);
    }
    // The set has gone: the record forgets its windows, and makes none any more.
    EXPECT_EQ(forms.Form1, nullptr);
    EXPECT_EQ(forms.need<TForm2>(), nullptr);
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

// The popup is made, hidden, at the check a minute before its first reminder, and shows it.
TEST_F(WindowSetTest, ThePopupIsMadeAMinuteAheadOfItsFirstReminder) {
    WindowSet set;
    set.create(forms, fs.services);
    const ProgramParts parts(forms, fs, *forms.Form1);
    ScheduleList& tuesday = forms.Form1->schedule().list(3);
    for (const auto& [column, text] : {std::pair{0, "PM"}, {1, "8"}, {2, "00"}, {3, "News"}})
        tuesday.setCell(1, column, text);
    const auto wakeAt = [this](int m, int s) {
        fs.clock.set(QDateTime(QDate(2026, 12, 22), QTime(19, m, s)));
        fs.wake.fire();
    };
    wakeAt(49, 0);
    EXPECT_EQ(forms.Form2, nullptr);
    wakeAt(49, 1);
    EXPECT_EQ(forms.Form2, nullptr) << "made inside the check";
    QCoreApplication::processEvents();
    ASSERT_NE(forms.Form2, nullptr);
    EXPECT_FALSE(forms.Form2->isVisible());
    wakeAt(50, 0);
    EXPECT_TRUE(forms.Form2->isVisible());
    EXPECT_EQ(forms.Form2->Label1->text(), QStringLiteral("Newsの時間ですぅ！"));
    forms.Form2->hide();
}

// A window whose making fails is reported like any other error; the program goes on.
TEST_F(WindowSetTest, AnErrorWhileMakingIsReported) {
    EXPECT_FALSE(runReportingErrors([] { throw std::runtime_error("no memory for the window"); }));
    EXPECT_FALSE(runReportingErrors([] { throw SettingsWriteError(QStringLiteral("/x/tivoket.INI")); }));
    EXPECT_TRUE(runReportingErrors([] {}));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], QStringLiteral("no memory for the window"));
    EXPECT_EQ(errors[1], SettingsWriteError(QStringLiteral("/x/tivoket.INI")).message());
}

} // namespace
