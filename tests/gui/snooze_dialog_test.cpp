// The snooze dialog: which typed lengths it accepts, its fresh "30" at every showing, and
// that only "O   K" with a valid number gives the result 1.
#include "Fakes.h"

#include "windows/SnoozeDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the real dialog with fake services. Every test goes through run(), which plays the user
// from inside the modal loop and hands back the result code: 1 for an accepted length, 2 for any
// kind of cancel. The caller of the dialog reads the length from the box after it has closed, so
// the tests check the text there as well. form7 is declared last because it is built from the two
// members above it.
struct SnoozeDialog : ::testing::Test {
    FakeServices fake;
    Forms forms;
    TForm7 form7{forms, fake.services};

    // Runs the dialog modally; inDialog runs inside its loop and must end it (or the test does).
    int run(const std::function<void()>& inDialog) {
        // Queued before exec(), which blocks, so the callback runs once the dialog's loop is
        // going. Capturing by reference works because run() does not return before that loop ends.
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(QApplication::activeModalWidget(), &form7);
            inDialog();
            if (form7.isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                // Without this a forgotten click would hang the whole test run. 99 differs from
                // both real results, so a comparison of the result fails too.
                form7.done(99);
            }
        });
        return form7.exec();
    }
};

TEST_F(SnoozeDialog, OkWithoutTouchingAcceptsThirty) {
    EXPECT_EQ(run([&] {
                  EXPECT_EQ(form7.ComboBox1->currentText(), QStringLiteral("30"));
                  form7.Button1->click();
              }),
              1);
    // The accepted text must still be in the box after closing, as that is where the length is
    // picked up.
    EXPECT_EQ(form7.ComboBox1->currentText(), QStringLiteral("30"));
    EXPECT_TRUE(fake.dialogs.boxes.empty());
}

struct Typed {
    const char* name;
    QString text;
    bool accepted;
    // A null string means the typed text is expected unchanged.
    QString taken = {}; // what the box holds once accepted, when it is not the typed text
};
void PrintTo(const Typed& c, std::ostream* os) {
    *os << c.name;
}

struct SnoozeTyped : SnoozeDialog, ::testing::WithParamInterface<Typed> {};

TEST_P(SnoozeTyped, AcceptsWholeNumbersFromOneToNinetyOnly) {
    const Typed& c = GetParam();
    QString textAfterOk;
    bool openAfterOk = false;
    const int result = run([&] {
        QLineEdit* edit = form7.ComboBox1->lineEdit();
        // Removes the preset "30" first; otherwise typing would edit that number. For the empty
        // case this is the whole input.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar ch : c.text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        form7.Button1->click();
        // State is taken before Cancel is pressed, so it shows what OK alone did. A refused length
        // leaves the dialog open, and Button2 then has to end the loop.
        openAfterOk = form7.isVisible();
        textAfterOk = form7.ComboBox1->currentText();
        if (openAfterOk)
            form7.Button2->click();
    });
    if (c.accepted) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(textAfterOk, c.taken.isNull() ? c.text : c.taken); // the caller reads the number here
        EXPECT_TRUE(fake.dialogs.boxes.empty());
    } else {
        EXPECT_TRUE(openAfterOk);
        // A refused entry is replaced by the starting value, so the user does not go on from the
        // bad text.
        EXPECT_EQ(textAfterOk, QStringLiteral("30"));
        ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
        const FakeDialogs::Box& box = fake.dialogs.boxes.front();
        EXPECT_EQ(box.text, QStringLiteral("延長時間は\n１分～９０分の間です。"));
        EXPECT_EQ(box.caption, QStringLiteral("Tivoket"));
        EXPECT_EQ(box.icon, Dialogs::Icon::None);
        EXPECT_EQ(result, 2);
    }
}

// The limits are tested from both sides: 1 and 90 pass, 0 and 91 do not. A blank is allowed before
// the number but not after it. Full-width digits are accepted and rewritten as "15" in the box.
// The eleven-digit number does not fit 32 bits and must be refused, not wrapped into range.
INSTANTIATE_TEST_SUITE_P(
    Texts, SnoozeTyped,
    ::testing::Values(
        Typed{"One", QStringLiteral("1"), true}, Typed{"Ninety", QStringLiteral("90"), true},
        Typed{"LeadingZero", QStringLiteral("05"), true}, Typed{"LeadingBlank", QStringLiteral(" 5"), true},
        Typed{"TrailingBlank", QStringLiteral("5 "), false}, Typed{"Zero", QStringLiteral("0"), false},
        Typed{"NinetyOne", QStringLiteral("91"), false}, Typed{"Negative", QStringLiteral("-3"), false},
        Typed{"Empty", QString(), false}, Typed{"Letters", QStringLiteral("abc"), false},
        Typed{"FullWidthDigits", QStringLiteral("１５"), true, QStringLiteral("15")},
        Typed{"Huge", QStringLiteral("99999999999"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnoozeDialog, ShowsThirtyAgainAtEveryShowing) {
    EXPECT_EQ(run([&] {
                  // Leaves a typed "7" behind and cancels, so the next showing proves that the old
                  // text is not carried over.
                  form7.ComboBox1->setEditText(QStringLiteral("7"));
                  form7.Button2->click();
              }),
              2);
    EXPECT_EQ(run([&] {
                  EXPECT_EQ(form7.ComboBox1->currentText(), QStringLiteral("30"));
                  // This time the length is picked from the list and accepted. It stays readable
                  // after closing, yet the third showing starts at "30" again.
                  form7.ComboBox1->setCurrentIndex(form7.ComboBox1->findText(QStringLiteral("60")));
                  form7.Button1->click();
              }),
              1);
    EXPECT_EQ(form7.ComboBox1->currentText(), QStringLiteral("60"));
    run([&] {
        EXPECT_EQ(form7.ComboBox1->currentText(), QStringLiteral("30"));
        EXPECT_EQ(form7.focusWidget(), form7.ComboBox1);
        form7.Button2->click();
    });
}

// No default button: Enter in the box presses nothing (a focused button takes it, as in every
// window: see enter_key_test).
TEST_F(SnoozeDialog, EnterAndEscPressNoButtonAndTheCloseBoxCancels) {
    const int result = run([&] {
        form7.ComboBox1->setEditText(QStringLiteral("15"));
        QTest::keyClick(form7.ComboBox1->lineEdit(), Qt::Key_Return);
        QTest::keyClick(form7.ComboBox1->lineEdit(), Qt::Key_Enter);
        QTest::keyClick(form7.ComboBox1->lineEdit(), Qt::Key_Escape);
        // Escape is tried from the box, from a focused button and on the dialog itself, since
        // QDialog would normally turn it into a cancel. Only close() at the end may finish the
        // loop, with the same 2 as Button2.
        form7.Button2->setFocus();
        QTest::keyClick(form7.Button2, Qt::Key_Escape);
        QTest::keyClick(&form7, Qt::Key_Escape);
        EXPECT_TRUE(form7.isVisible());
        EXPECT_EQ(form7.ComboBox1->count(), 6); // Enter did not add the typed text to the list
        form7.close();
    });
    EXPECT_EQ(result, 2);
}

TEST_F(SnoozeDialog, OffersTheListedLengthsAndShowsItsPicture) {
    QStringList items;
    for (int i = 0; i < form7.ComboBox1->count(); ++i)
        items << form7.ComboBox1->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("05"), QStringLiteral("10"), QStringLiteral("15"),
                                  QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("90")}));
    // The six items are only suggestions; being editable is what lets other lengths such as 7 be
    // typed.
    EXPECT_TRUE(form7.ComboBox1->isEditable());
    EXPECT_EQ(form7.windowTitle(), QStringLiteral("延長時間入力"));
    EXPECT_EQ(form7.Button1->text(), QStringLiteral("O   K"));
    EXPECT_EQ(form7.property("HelpContext").toInt(), 9);
    // The picture is decoded when the dialog is first shown.
    EXPECT_TRUE(form7.Image1->pixmap().isNull());
    run([&] {
        EXPECT_EQ(form7.Image1->pixmap().size(), QSize(97, 156));
        form7.Button2->click();
    });
}

} // namespace
