// The watch-method chooser: two or three buttons as the options say, starting the viewer,
// the message when none is set, and the shutdown question.
#include "Fakes.h"

#include "windows/WatchChooser.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Runs the TForm3 window on fake services and checks its layout, its buttons and its look. A test
// typically writes the settings text, calls Show() and clicks, then reads what the fake shell,
// dialogs and power recorded. Settings take effect when the hidden window is shown, so a change
// made while it is up appears only after it has closed and come back. The fakes and the Forms
// record are declared before the window, so they outlive it.
struct Chooser : ::testing::Test {
    FakeServices fake;
    Forms forms;
    TForm3 form3{forms, fake.services};

    // Enters the fixture's own window in the record, so a lookup through Forms finds this one.
    void SetUp() override { forms.Form3 = &form3; }
};

struct LayoutCase {
    const char* name;
    QByteArray ini; // empty: no settings file
    // Whether BitBtn1 should be visible, which also decides where Button1 sits.
    bool tuner;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

struct ChooserLayout : Chooser, ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ChooserLayout, ShowsTheTunerButtonOnlyWhenStartingAProgramIsOn) {
    // An empty text writes no file at all, which is a different case from a file without the key.
    if (!GetParam().ini.isEmpty())
        fake.writeIni(GetParam().ini);
    form3.Show();
    EXPECT_EQ(form3.BitBtn1->isVisible(), GetParam().tuner);
    EXPECT_EQ(form3.BitBtn1->y(), 48);
    // With the tuner button the rows are at 48, 80 and 112, evenly 32 apart. Without it Button1
    // moves up to 60, while Button2 stays at 112.
    EXPECT_EQ(form3.Button1->y(), GetParam().tuner ? 80 : 60);
    EXPECT_EQ(form3.Button2->y(), 112);
    EXPECT_EQ(form3.Button1->x(), 136);
}

// PrgOnOff=0 means on and 1 means off. A missing key counts as off, even when Prg names a program.
INSTANTIATE_TEST_SUITE_P(Settings, ChooserLayout,
                         ::testing::Values(LayoutCase{"NoFile", {}, false},
                                           LayoutCase{"KeyMissing", "[OPTION]\r\nPrg=/usr/bin/tv\r\n", false},
                                           LayoutCase{"Off", "[OPTION]\r\nPrgOnOff=1\r\n", false},
                                           LayoutCase{"On", "[OPTION]\r\nPrgOnOff=0\r\nPrg=/usr/bin/tv\r\n",
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Chooser, DecidesTheLayoutAgainAtEveryShowing) {
    fake.writeIni("[OPTION]\r\nPrgOnOff=0\r\n");
    form3.Show();
    EXPECT_TRUE(form3.BitBtn1->isVisible());
    fake.writeIni("[OPTION]\r\nPrgOnOff=1\r\n");
    form3.Show(); // still visible: nothing is re-read
    EXPECT_TRUE(form3.BitBtn1->isVisible());
    // Closes the window, so the next Show() is a real showing and reads the value 1 written above.
    form3.Button1->click();
    form3.Show();
    EXPECT_FALSE(form3.BitBtn1->isVisible());
    EXPECT_EQ(form3.Button1->y(), 60);
    fake.writeIni("[OPTION]\r\nPrgOnOff=0\r\n");
    form3.Button1->click();
    form3.Show();
    EXPECT_TRUE(form3.BitBtn1->isVisible());
    // Back from 60 to 80: the layout is set in both directions, not only when the button goes
    // away.
    EXPECT_EQ(form3.Button1->y(), 80);
}

TEST_F(Chooser, TunerButtonStartsTheProgramAndCloses) {
    // A CP932 path goes to the shell byte for byte.
    const QByteArray prg = "/opt/\x83\x65\x83\x8c\x83\x72/viewer";
    fake.writeIni("[OPTION]\r\nPrgOnOff=0\r\nPrg=" + prg + "\r\n");
    form3.Show();
    form3.BitBtn1->click();
    // Compared as raw bytes, so converting the path to another encoding on the way would fail
    // here.
    EXPECT_EQ(fake.shell.opened, std::vector<QByteArray>{prg});
    EXPECT_FALSE(form3.isVisible());
    EXPECT_TRUE(fake.dialogs.boxes.empty());

    // A program that does not start goes unnoticed.
    fake.shell.result = false;
    // The click closed the window, so it has to be shown again before the second try.
    form3.Show();
    form3.BitBtn1->click();
    EXPECT_EQ(fake.shell.opened.size(), 2u);
    EXPECT_FALSE(form3.isVisible());
    EXPECT_TRUE(fake.dialogs.boxes.empty());
}

TEST_F(Chooser, TunerButtonWithoutProgramSaysSoAndComesBack) {
    // The button is on but Prg is empty, which counts as no program set.
    fake.writeIni("[OPTION]\r\nPrgOnOff=0\r\nPrg=\r\n");
    form3.Show();
    bool hiddenMeanwhile = false;
    // Runs while the message is up, the only moment at which the window can be seen to be hidden.
    fake.dialogs.onBox = [&](const FakeDialogs::Box&) {
        hiddenMeanwhile = !form3.isVisible();
        // Switched off while the message is up: the layout on coming back shows whether it was re-read.
        fake.writeIni("[OPTION]\r\nPrgOnOff=1\r\n");
    };
    form3.BitBtn1->click();
    ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.dialogs.boxes[0].caption, QStringLiteral("情報"));
    EXPECT_EQ(fake.dialogs.boxes[0].icon, Dialogs::Icon::Information);
    EXPECT_EQ(fake.dialogs.boxes[0].text,
              QStringLiteral("起動するプログラムが指定されていません。オプションで指定してください。"));
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(form3.isVisible());
    // The file said on at the click and off by the time the window returned, so a hidden button
    // proves that coming back reads the settings again.
    EXPECT_FALSE(form3.BitBtn1->isVisible());
    EXPECT_EQ(form3.Button1->y(), 60);
    EXPECT_TRUE(fake.shell.opened.empty());
}

TEST_F(Chooser, GoingWithoutShutdownOnlyCloses) {
    form3.Show();
    form3.Button1->click();
    EXPECT_FALSE(form3.isVisible());
    EXPECT_TRUE(fake.dialogs.boxes.empty());
    EXPECT_TRUE(fake.shell.opened.empty());
    EXPECT_EQ(fake.power.shutdownRequests, 0);
}

TEST_F(Chooser, ShutdownOnlyAfterYes) {
    form3.Show();
    bool visibleMeanwhile = false;
    // Unlike the missing-program message, this question leaves the window visible behind it.
    fake.dialogs.onBox = [&](const FakeDialogs::Box&) { visibleMeanwhile = form3.isVisible(); };

    fake.dialogs.answers = {Dialogs::No};
    form3.Button2->click();
    EXPECT_EQ(fake.power.shutdownRequests, 0);
    // After No the window stays open, so the same button can be clicked again below.
    EXPECT_TRUE(form3.isVisible());
    EXPECT_TRUE(visibleMeanwhile);

    fake.dialogs.answers = {Dialogs::Yes};
    form3.Button2->click();
    EXPECT_EQ(fake.power.shutdownRequests, 1);
    EXPECT_FALSE(form3.isVisible());

    // One box for each click: the earlier No is not remembered, and the question is asked again.
    ASSERT_EQ(fake.dialogs.boxes.size(), 2u);
    for (const auto& box : fake.dialogs.boxes) {
        EXPECT_EQ(box.caption, QStringLiteral("確認"));
        EXPECT_EQ(box.text, QStringLiteral("ほんとにシャットダウンしていい？"));
        EXPECT_EQ(box.buttons, Dialogs::Buttons::YesNo);
    }
}

TEST_F(Chooser, LooksLikeThePopup) {
    EXPECT_FALSE(form3.isVisible());
    const Qt::WindowFlags flags = form3.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form3.property("HelpContext").toInt(), 10);
    // The picture is decoded when the chooser is first shown.
    EXPECT_TRUE(form3.Image1->pixmap().isNull());

    // The tuner button's picture has its own greyed form for the disabled state.
    const QIcon icon = form3.BitBtn1->icon();
    const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    EXPECT_FALSE(normal.isNull());
    EXPECT_NE(normal, disabled);

    form3.Show();
    // Null before Show(), the picture now has its full size, so showing did the decoding.
    EXPECT_EQ(form3.Image1->pixmap().size(), QSize(84, 140));
    // The space key presses the focused button, so at first it would only close the window and not
    // ask about shutdown.
    EXPECT_EQ(form3.focusWidget(), form3.Button1);
    const QImage shot = form3.grab().toImage();
    EXPECT_EQ(shot.pixelColor(QPoint(0, 85)), QColor(255, 0, 255));
    EXPECT_EQ(shot.pixelColor(QPoint(205, 169)), QColor(255, 0, 255));
    EXPECT_EQ(shot.pixelColor(QPoint(120, 150)), QColor(255, 255, 0));
    // The mask is the window's shape; a point outside it is neither drawn nor clickable, so this
    // corner is cut away.
    EXPECT_FALSE(form3.mask().contains(QPoint(3, 3)));
}

} // namespace
