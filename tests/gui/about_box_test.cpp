// The About box: its layout, its picture cut to the frame, and closing by OK or Enter.
#include "Fakes.h"
#include "windows/AboutBox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Holds the About box to exact positions, texts and colours, then checks its picture and its cycle
// of opening and closing. The fixture builds a new box for each test, so each one starts with a
// box that was never shown; the picture test relies on this to see the label still empty. Widgets
// are looked up by object name through child(), so those names are part of what the tests fix.
struct AboutTest : ::testing::Test {
    // The box is built from forms and fake.services, so it stays declared after both: members are
    // made in this order and destroyed in reverse.
    FakeServices fake;
    Forms forms;
    TAboutBox box{forms, fake.services};

    // Finds a descendant by type and name; one of another type counts as missing and is reported
    // under its name.
    template <class T> T* child(const char* name) {
        auto* w = box.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

TEST_F(AboutTest, LayoutTextsAndColours) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(box.size(), QSize(321, 161));
    // Equal minimum and maximum sizes mean the user cannot resize the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_FALSE(box.isModal());
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.font().pixelSize(), 12);
    EXPECT_EQ(box.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));

    auto* panel = child<QFrame>("Panel1");
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 321, 161));
    EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(255, 255, 0));

    const struct {
        const char* name;
        QPoint at;
        QString text;
    } labels[] = {
        {"ProductName", {150, 16}, QStringLiteral("Tivoket")},
        {"Version", {174, 31}, QStringLiteral("Version　2.1")},
        {"Copyright", {128, 60}, {}},
        {"Comments", {142, 74}, {}},
        {"Label1", {160, 88}, {}},
    };
    // An empty text in the table leaves the wording open: such a label only has to say something.
    for (const auto& l : labels) {
        auto* label = child<QLabel>(l.name);
        EXPECT_EQ(label->parentWidget(), panel) << l.name;
        EXPECT_EQ(label->pos(), l.at) << l.name;
        if (!l.text.isEmpty()) {
            EXPECT_EQ(label->text(), l.text) << l.name;
        }
        EXPECT_FALSE(label->text().isEmpty()) << l.name;
        // Sized to the text and inside the box.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << l.name;
        // right() is the last column inside the rectangle, so in a box 321 wide the limit is 320.
        EXPECT_LE(label->geometry().right(), 320) << l.name;
    }
    EXPECT_TRUE(child<QLabel>("ProductName")->font().bold());
    EXPECT_TRUE(child<QLabel>("Comments")->wordWrap());

    auto* ok = child<QPushButton>("OKButton");
    EXPECT_EQ(ok->geometry(), QRect(142, 127, 67, 18));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
}

TEST_F(AboutTest, ThePictureIsShownUnscaledFromItsTopLeft) {
    auto* icon = child<QLabel>("ProgramIcon");
    EXPECT_EQ(icon->geometry(), QRect(8, 8, 113, 145));
    // Decoded when the box is first shown, not while it waits hidden from start-up on.
    EXPECT_TRUE(icon->pixmap().isNull());
    box.show();
    EXPECT_EQ(icon->pixmap().size(), QSize(120, 150));
    // Unscaled and aligned to the top left, the 120 by 150 picture loses its last 7 columns and 5
    // rows in the 113 by 145 label.
    EXPECT_FALSE(icon->hasScaledContents());
    EXPECT_EQ(icon->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // The label's top-left pixel is the picture's own.
    const QImage shown = icon->grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), icon->pixmap().toImage().pixelColor(0, 0));
}

TEST_F(AboutTest, OpensCentredWithOkFocusedAndOkOrEnterOnlyHides) {
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(box.frameGeometry().center(), screen.center());
    EXPECT_TRUE(child<QPushButton>("OKButton")->hasFocus());

    QTest::mouseClick(child<QPushButton>("OKButton"), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    // 1 is QDialog::Accepted, so OK ends the dialog as accepted and does not merely hide it.
    EXPECT_EQ(box.result(), 1);

    // Moved by the user: shown again where it was left, not centred again.
    box.move(40, 50);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.pos(), QPoint(40, 50));
    // The key goes to the box itself, not to OKButton, so the box has to turn it into closing.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());

    box.show();
    box.close();
    EXPECT_FALSE(box.isVisible());
    // Closing must not delete the box: it is a member of the fixture here, and it is shown again
    // after being closed.
    EXPECT_FALSE(box.testAttribute(Qt::WA_DeleteOnClose));
}

} // namespace
