// The keyboard goes back to the window it came from as a following window closes: to the main
// window where that one is gone, across a step aside that is no closing, and from the chooser to
// where the reminder that handed over came from.
#include "widgets/WindowShow.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class FocusReturnTest : public testing::Test {
protected:
    // Shows the window and waits until it has the keyboard, as a click on it would.
    static void activate(QWidget& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(becomesActive(w));
    }
    static bool becomesActive(QWidget& w) {
        return QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }, 2000);
    }

    QWidget mainWindow;
    QWidget origin;
    QWidget other;
};

TEST_F(FocusReturnTest, ClosingGivesTheKeyboardBackToWhereItWasOrToTheFallback) {
    for (const bool originStays : {true, false}) {
        SCOPED_TRACE(originStays ? "origin still shown" : "origin gone");
        mainWindow.show();
        activate(origin);
        QDialog dialog;
        FocusReturn back;
        back.follow(dialog, [this] { return &mainWindow; });
        activate(dialog);
        if (!originStays)
            origin.hide();
        activate(other); // the last one active before the close is not where it goes back to
        dialog.hide();
        EXPECT_TRUE(becomesActive(originStays ? origin : mainWindow));
        mainWindow.hide();
        origin.hide();
        other.hide();
    }
}

TEST_F(FocusReturnTest, AStepAsideUnderAHoldIsNoClosing) {
    activate(origin);
    QDialog dialog;
    FocusReturn back;
    back.follow(dialog);
    activate(dialog);
    {
        const FocusReturn::Hold stepAside(back);
        dialog.hide();
        activate(other); // a message box, say, still up as the dialog comes back
        activate(dialog);
    }
    dialog.hide();
    EXPECT_TRUE(becomesActive(origin));
}

TEST_F(FocusReturnTest, AfterAHandOverOnlyTheTakerGivesBack) {
    activate(origin);
    QWidget popup;
    FocusReturn popupBack;
    popupBack.follow(popup);
    activate(popup);
    QWidget chooser;
    FocusReturn chooserBack;
    chooserBack.follow(chooser);
    activate(chooser);
    chooserBack.takeOver(popupBack); // the chooser remembered the popup, which is going
    popup.hide();
    activate(other);
    chooser.hide();
    EXPECT_TRUE(becomesActive(origin));
}

} // namespace
