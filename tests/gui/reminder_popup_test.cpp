// The reminder popup: its sound, its countdown and what each answer does, with the real
// snooze dialog and chooser around it.
#include "WindowTest.h"

#include "reminder/NoticeDisplay.h"
#include "reminder/ReminderEngine.h"
#include "schedule/Options.h"
#include "schedule/ScheduleList.h"

#include "widgets/RoundedWindow.h"
#include "windows/PopupDisplay.h"
#include "windows/ReminderPopup.h"
#include "windows/SnoozeDialog.h"
#include "windows/WatchChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Popup : ::testing::Test {
    FakeServices fake;
    Forms forms;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm7> form7;
    // The engine the popup is a display of, beside the desktop's notice.
    Schedule schedule;
    ReminderEngine engine{schedule, fake.services.settings, fake.clock, fake.wake};
    PopupDisplay popupDisplay{engine, forms};
    NoticeDisplay noticeDisplay{engine, fake.notices};

    // The windows are made after the test has written its settings file.
    void make() {
        form2 = makeForm<TForm2>(forms, fake.services);
        form3 = makeForm<TForm3>(forms, fake.services);
        form7 = makeForm<TForm7>(forms, fake.services);
    }
    void SetUp() override { make(); }

    // What the engine does with the announcer's find.
    void announce(const QString& line1, const QString& line2) {
        engine.announce({line1, line2}, Options::read(fake.services.settings));
    }

    // Presses 時間延長 and, inside the dialog's own loop, runs inDialog then leaves the dialog with
    // the given minutes (accepted) or by Cancel (empty).
    void snooze(const QString& minutes, const std::function<void()>& inDialog = {}) {
        bool answered = false;
        QTimer::singleShot(0, [&] {
            answered = true;
            EXPECT_EQ(QApplication::activeModalWidget(), form7.get());
            if (inDialog)
                inDialog();
            if (minutes.isEmpty()) {
                form7->Button2->click();
            } else {
                form7->ComboBox1->setEditText(minutes);
                form7->Button1->click();
            }
        });
        form2->Button3->click();
        EXPECT_TRUE(answered);
    }

    QStringList lines() const { return {form2->Label1->text(), form2->Label2->text()}; }
};

TEST_F(Popup, StartsHiddenStoppedAndRoundedAsAStayOnTopToolWindow) {
    EXPECT_FALSE(form2->isVisible());
    EXPECT_FALSE(form2->Timer1->isActive());
    EXPECT_EQ(form2->Timer1->interval(), 0);
    const Qt::WindowFlags flags = form2->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(form2->size(), QSize(410, 170));
    EXPECT_EQ(form2->property("HelpContext").toInt(), 9);
    // The picture is decoded when the popup is first shown.
    EXPECT_TRUE(form2->Image1->pixmap().isNull());

    // The other windows find the components by name.
    for (const char* name : {"Label1", "Label2", "Button1", "Button2", "Button3", "Image1"})
        EXPECT_NE(form2->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(form2->Button1->text(), QStringLiteral("見　る"));
    EXPECT_EQ(form2->Button3->text(), QStringLiteral("時間延長"));
    EXPECT_EQ(form2->Button2->text(), QStringLiteral("見ない"));

    form2->Show();
    EXPECT_EQ(form2->Image1->pixmap().size(), QSize(100, 137));
}

TEST_F(Popup, ShapeIsRoundedWithATwoPixelMagentaOutline) {
    const QRegion mask = form2->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(409, 169)));
    EXPECT_FALSE(mask.contains(QPoint(8, 8)));
    EXPECT_TRUE(mask.contains(QPoint(205, 0)));
    EXPECT_TRUE(mask.contains(QPoint(0, 85)));
    EXPECT_TRUE(mask.contains(QPoint(409, 85)));
    EXPECT_TRUE(mask.contains(QPoint(20, 20)));

    announce(QStringLiteral("ニュースの時間ですぅ！"), QString());
    const QImage shot = form2->grab().toImage();
    const QColor magenta(255, 0, 255);
    const QColor yellow(255, 255, 0);
    for (const QPoint p : {QPoint(0, 85), QPoint(1, 85), QPoint(408, 85), QPoint(205, 0), QPoint(205, 169)})
        EXPECT_EQ(shot.pixelColor(p), magenta) << p.x() << "," << p.y();
    // Inside the band, and along the curve of a corner.
    for (const QPoint p : {QPoint(2, 85), QPoint(205, 2), QPoint(205, 90), QPoint(22, 22)})
        EXPECT_EQ(shot.pixelColor(p), yellow) << p.x() << "," << p.y();
    EXPECT_EQ(shot.pixelColor(QPoint(15, 15)), magenta);
}

TEST(ShapeOutline, IsTheBandAlongTheInsideOfTheShape) {
    const QRegion shape = RoundedWindow::roundedRegion(QSize(410, 170));
    const QRegion band = RoundedWindow::outlineOf(shape);
    EXPECT_TRUE((band - shape).isEmpty());
    // Every pixel of the band has an outside pixel within 2 steps, no pixel inside it does.
    for (const QPoint p : {QPoint(0, 85), QPoint(1, 85), QPoint(205, 1), QPoint(409, 85), QPoint(205, 168)})
        EXPECT_TRUE(band.contains(p)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(2, 85), QPoint(205, 2), QPoint(407, 85), QPoint(205, 85)})
        EXPECT_FALSE(band.contains(p)) << p.x() << "," << p.y();
}

struct SoundCase {
    const char* name;
    QByteArray ini; // empty: no settings file
    std::vector<QByteArray> played;
};
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

struct PopupSound : ::testing::TestWithParam<SoundCase> {};

TEST_P(PopupSound, PlaysOnShowingOnlyWhenSwitchedOn) {
    FakeServices fake;
    if (!GetParam().ini.isEmpty())
        fake.writeIni(GetParam().ini);
    Forms forms;
    TForm2 form2(forms, fake.services);
    forms.Form2 = &form2;
    form2.Show();
    EXPECT_TRUE(form2.isVisible());
    EXPECT_EQ(fake.sound.played, GetParam().played);
}

const QByteArray kLongWave = "/media/" + QByteArray(300, 'w') + ".wav";

INSTANTIATE_TEST_SUITE_P(
    Settings, PopupSound,
    ::testing::Values(
        SoundCase{"NoFile", {}, {}}, SoundCase{"KeyMissing", "[OPTION]\r\nWave=/snd/a.wav\r\n", {}},
        SoundCase{"SwitchedOff", "[OPTION]\r\nWave=/snd/a.wav\r\nWavOnOff=1\r\n", {}},
        SoundCase{"SwitchedOn", "[OPTION]\r\nWave=/snd/a.wav\r\nWavOnOff=0\r\n", {"/snd/a.wav"}},
        // The sound service falls back to the desktop's default sound.
        SoundCase{"OnWithoutFile", "[OPTION]\r\nWavOnOff=0\r\n", {""}},
        SoundCase{"Cp932Path",
                  "[OPTION]\r\nWave=/snd/\x83\x60\x83\x83\x83\x43\x83\x80.wav\r\nWavOnOff=0\r\n",
                  {"/snd/\x83\x60\x83\x83\x83\x43\x83\x80.wav"}},
        SoundCase{"LongPathWhole", "[OPTION]\r\nWavOnOff=0\r\nWave=" + kLongWave + "\r\n", {kLongWave}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Popup, SoundComesOnlyWhenGoingFromHiddenToShownAndReadsTheOptionsEachTime) {
    fake.writeIni("[OPTION]\r\nWave=/snd/a.wav\r\nWavOnOff=0\r\n");
    announce(QStringLiteral("A"), QString());
    announce(QStringLiteral("B"), QString()); // already visible: only brought to the front
    form2->show();
    EXPECT_EQ(fake.sound.played.size(), 1u);

    form2->Button2->click();
    fake.writeIni("[OPTION]\r\nWave=/snd/b.wav\r\nWavOnOff=0\r\n");
    announce(QStringLiteral("C"), QString());
    fake.writeIni("[OPTION]\r\nWave=/snd/b.wav\r\nWavOnOff=1\r\n");
    form2->Button2->click();
    announce(QStringLiteral("D"), QString());
    EXPECT_EQ(fake.sound.played, (std::vector<QByteArray>{"/snd/a.wav", "/snd/b.wav"}));
}

TEST_F(Popup, LabelsAreSizedToTheirText) {
    form2->Label1->setText(QStringLiteral("短い"));
    form2->Show();
    EXPECT_EQ(form2->Label1->size(), form2->Label1->sizeHint());
    const int shortWidth = form2->Label1->width();

    // Written while visible, as the reminder check does.
    const QString longLine = QStringLiteral("日曜洋画劇場スペシャルの時間ですぅ！");
    form2->Label1->setText(longLine);
    form2->Label2->setText(QStringLiteral("１０チャンに急ぐですぅ！"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form2->Label1->width(), form2->Label1->fontMetrics().horizontalAdvance(longLine));
    EXPECT_GT(form2->Label1->width(), shortWidth);
    EXPECT_EQ(form2->Label2->size(), form2->Label2->sizeHint());
    EXPECT_EQ(form2->Label1->pos(), QPoint(24, 40));
    EXPECT_EQ(form2->Label2->pos(), QPoint(24, 64));
}

// The rows of the popup's state table, each with a countdown running for an older snooze.
struct PopupWithSnooze : Popup {
    void SetUp() override {
        Popup::SetUp();
        announce(QStringLiteral("古い番組の時間ですぅ！"), QStringLiteral("３チャンに急ぐですぅ！"));
        snooze(QStringLiteral("15"));
        ASSERT_FALSE(form2->isVisible());
        ASSERT_TRUE(form2->Timer1->isActive());
        ASSERT_EQ(form2->Timer1->interval(), 15 * 60000);
    }
    void expectCountdownOfOldSnooze() {
        EXPECT_TRUE(form2->Timer1->isActive());
        EXPECT_EQ(form2->Timer1->interval(), 15 * 60000);
        EXPECT_EQ(form2->SavedCaption1, QStringLiteral("古い番組の時間ですぅ！"));
        EXPECT_EQ(form2->SavedCaption2, QStringLiteral("３チャンに急ぐですぅ！"));
    }
};

TEST_F(PopupWithSnooze, ADueRowReplacesTheLinesAndLeavesTheCountdown) {
    announce(QStringLiteral("ニュースの時間ですぅ！"), QString());
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("ニュースの時間ですぅ！"), QString()}));
    expectCountdownOfOldSnooze();
}

TEST_F(PopupWithSnooze, WatchHidesThePopupAndShowsTheChooser) {
    announce(QStringLiteral("ニュースの時間ですぅ！"), QString());
    form2->Button1->click();
    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(form3->isVisible());
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("ニュースの時間ですぅ！"), QString()}));
    expectCountdownOfOldSnooze();
}

TEST_F(PopupWithSnooze, SkipAndClosingOnlyHide) {
    announce(QStringLiteral("ニュースの時間ですぅ！"), QString());
    form2->Button2->click();
    EXPECT_FALSE(form2->isVisible());
    EXPECT_FALSE(form3->isVisible());
    expectCountdownOfOldSnooze();

    announce(QStringLiteral("ニュースの時間ですぅ！"), QString());
    form2->close(); // Alt+F4
    EXPECT_FALSE(form2->isVisible());
    expectCountdownOfOldSnooze();
}

TEST_F(PopupWithSnooze, CancelledSnoozeChangesNothing) {
    announce(QStringLiteral("ニュースの時間ですぅ！"), QStringLiteral("８チャンに急ぐですぅ！"));
    snooze(QString());
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("ニュースの時間ですぅ！"),
                                    QStringLiteral("８チャンに急ぐですぅ！")}));
    expectCountdownOfOldSnooze();

    snooze(QString(), [&] { form7->close(); }); // the close box
    EXPECT_TRUE(form2->isVisible());
    expectCountdownOfOldSnooze();
}

TEST_F(PopupWithSnooze, ANewerSnoozeReplacesCountdownAndLines) {
    announce(QStringLiteral("ニュースの時間ですぅ！"), QString());
    snooze(QStringLiteral("05"));
    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(form2->Timer1->isActive());
    EXPECT_EQ(form2->Timer1->interval(), 5 * 60000);
    EXPECT_EQ(form2->SavedCaption1, QStringLiteral("ニュースの時間ですぅ！"));
    EXPECT_EQ(form2->SavedCaption2, QString());

    form2->Timer1Timer();
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("ニュースの時間ですぅ！"), QString()}));
    EXPECT_FALSE(form2->Timer1->isActive());
    EXPECT_EQ(form2->Timer1->interval(), 0);
}

TEST_F(PopupWithSnooze, CountdownRunningOutRestoresTheSnoozedLinesOverNewerOnes) {
    fake.writeIni("[OPTION]\r\nWave=/snd/a.wav\r\nWavOnOff=0\r\n");
    announce(QStringLiteral("ニュースの時間ですぅ！"), QString());
    form2->Timer1Timer();
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("古い番組の時間ですぅ！"),
                                    QStringLiteral("３チャンに急ぐですぅ！")}));
    EXPECT_FALSE(form2->Timer1->isActive());
    EXPECT_EQ(form2->Timer1->interval(), 0);
    EXPECT_EQ(fake.sound.played.size(), 1u); // the popup was visible already: one sound in all
}

TEST_F(PopupWithSnooze, CountdownRunningOutWhileHiddenShowsThePopupWithSound) {
    fake.writeIni("[OPTION]\r\nWave=/snd/a.wav\r\nWavOnOff=0\r\n");
    form2->Timer1Timer();
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("古い番組の時間ですぅ！"),
                                    QStringLiteral("３チャンに急ぐですぅ！")}));
    EXPECT_EQ(fake.sound.played, std::vector<QByteArray>{"/snd/a.wav"});
    EXPECT_FALSE(form2->Timer1->isActive());
}

TEST_F(PopupWithSnooze, CountdownRunningOutWhileTheSnoozeDialogIsOpen) {
    announce(QStringLiteral("ニュースの時間ですぅ！"), QString());
    snooze(QStringLiteral("10"), [&] {
        form2->Timer1Timer();
        EXPECT_TRUE(form2->isVisible());
        EXPECT_EQ(lines(), (QStringList{QStringLiteral("古い番組の時間ですぅ！"),
                                        QStringLiteral("３チャンに急ぐですぅ！")}));
        EXPECT_FALSE(form2->Timer1->isActive());
        EXPECT_TRUE(form7->isVisible());
    });
    // The snooze confirmed afterwards keeps the lines that were restored meanwhile.
    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(form2->Timer1->isActive());
    EXPECT_EQ(form2->Timer1->interval(), 10 * 60000);
    EXPECT_EQ(form2->SavedCaption1, QStringLiteral("古い番組の時間ですぅ！"));
    EXPECT_EQ(form2->SavedCaption2, QStringLiteral("３チャンに急ぐですぅ！"));
}

TEST_F(Popup, SnoozeLengthsFromOneToNinetyMinutes) {
    for (const auto& [text, ms] :
         {std::pair{"1", 60000}, std::pair{"90", 5400000}, std::pair{" 7", 420000}}) {
        announce(QStringLiteral("A"), QString());
        snooze(QLatin1String(text));
        EXPECT_EQ(form2->Timer1->interval(), ms) << text;
        EXPECT_TRUE(form2->Timer1->isActive());
        EXPECT_EQ(form2->Timer1->timerType(), Qt::PreciseTimer);
    }
}

// The reminder as a notice of the desktop: one per reminder with its lines, no repeat for the
// same lines, a replacement for new ones, taken back by every answer.
struct PopupNotices : Popup {
    using Call = FakeNotices::Call;
    static Call post(const char* line1, const char* line2) {
        return {QStringLiteral("post"), QString::fromUtf8(line1), QString::fromUtf8(line2)};
    }
    static Call withdraw() { return {QStringLiteral("withdraw"), {}, {}}; }
    // The choices on the notice arrive through the loop.
    void deliver() { QCoreApplication::processEvents(); }
    std::vector<Call>& calls() { return fake.notices.calls; }
};

TEST_F(PopupNotices, OneNoticePerReminderReplacedByNewLinesAndTakenBackByAnAnswer) {
    announce(QStringLiteral("ニュースの時間ですぅ！"), QStringLiteral("８チャンに急ぐですぅ！"));
    EXPECT_EQ(calls(), (std::vector<Call>{post("ニュースの時間ですぅ！", "８チャンに急ぐですぅ！")}));

    // The second due second of the minute says the same: nothing new on the desktop.
    announce(QStringLiteral("ニュースの時間ですぅ！"), QStringLiteral("８チャンに急ぐですぅ！"));
    EXPECT_EQ(calls().size(), 1u);

    // A newer reminder on the visible popup replaces the notice (the service replaces the one up).
    announce(QStringLiteral("映画の時間ですぅ！"), QString());
    EXPECT_EQ(calls().back(), post("映画の時間ですぅ！", ""));

    form2->Button2->click();
    EXPECT_EQ(calls().back(), withdraw());
    // The same lines again after the answer are a new reminder.
    announce(QStringLiteral("映画の時間ですぅ！"), QString());
    EXPECT_EQ(calls().back(), post("映画の時間ですぅ！", ""));
    EXPECT_EQ(calls().size(), 4u);
}

TEST_F(PopupNotices, EveryAnswerTakesItBackACancelledSnoozeDoesNot) {
    const std::vector<std::pair<const char*, std::function<void(PopupNotices&)>>> answers = {
        {"見　る", [](PopupNotices& t) { t.form2->Button1->click(); }},
        {"見ない", [](PopupNotices& t) { t.form2->Button2->click(); }},
        {"時間延長 OK", [](PopupNotices& t) { t.snooze(QStringLiteral("5")); }},
    };
    for (const auto& [name, answer] : answers) {
        calls().clear();
        announce(QStringLiteral("A"), QString());
        snooze(QString()); // cancelled: the popup and its notice stay
        EXPECT_EQ(calls(), (std::vector<Call>{post("A", "")})) << name;
        answer(*this);
        EXPECT_FALSE(form2->isVisible()) << name;
        EXPECT_EQ(calls().back(), withdraw()) << name;
        EXPECT_EQ(calls().size(), 2u) << name;
    }
    // A popup never answered keeps its notice up: the desktop moves it to its history.
}

// An announcement's sound and notice follow the options its check read, not a reading of later.
TEST_F(PopupNotices, SoundAndNoticeFollowTheReadingTheyAreAnnouncedWith) {
    fake.writeIni("[OPTION]\r\nWave=/snd/a.wav\r\nWavOnOff=0\r\n");
    const Options::Values soundAndNotice = Options::read(*fake.settingsFile);
    fake.writeIni("[OPTION]\r\nWavOnOff=1\r\nNotify=0\r\n");
    const Options::Values silent = Options::read(*fake.settingsFile);
    fake.writeIni("[OPTION]\r\nWave=/snd/a.wav\r\nWavOnOff=0\r\n");

    engine.announce({QStringLiteral("A"), QString()}, silent);
    EXPECT_TRUE(fake.sound.played.empty());
    EXPECT_TRUE(calls().empty());
    form2->Button2->click();
    fake.writeIni("[OPTION]\r\nWavOnOff=1\r\nNotify=0\r\n");
    engine.announce({QStringLiteral("B"), QString()}, soundAndNotice);
    EXPECT_EQ(fake.sound.played, (std::vector<QByteArray>{"/snd/a.wav"}));
    EXPECT_EQ(calls(), (std::vector<Call>{post("B", "")}));
}

TEST_F(PopupNotices, TheSnoozesReAlertIsANoticeAgain) {
    announce(QStringLiteral("古い番組の時間ですぅ！"), QStringLiteral("３チャンに急ぐですぅ！"));
    snooze(QStringLiteral("5"));
    announce(QStringLiteral("ニュースの時間ですぅ！"), QString());
    form2->Timer1Timer(); // over the newer reminder's notice, which it replaces
    EXPECT_EQ(calls(), (std::vector<Call>{post("古い番組の時間ですぅ！", "３チャンに急ぐですぅ！"),
                                          withdraw(), post("ニュースの時間ですぅ！", ""),
                                          post("古い番組の時間ですぅ！", "３チャンに急ぐですぅ！")}));
}

TEST_F(PopupNotices, NotifyZeroPostsNothingAndIsReadAtEachReminder) {
    fake.writeIni("[OPTION]\r\nNotify=0\r\n");
    announce(QStringLiteral("A"), QString());
    form2->Button2->click();
    EXPECT_TRUE(calls().empty());

    fake.writeIni("[OPTION]\r\nNotify=1\r\n");
    announce(QStringLiteral("A"), QString());
    EXPECT_EQ(calls(), (std::vector<Call>{post("A", "")}));
}

TEST_F(PopupNotices, ChoicesOnTheNoticeAnswerLikeThePopupsButtons) {
    announce(QStringLiteral("A"), QString());
    fake.notices.choose(DesktopNotices::Action::Watch);
    EXPECT_TRUE(form2->isVisible()) << "the choice arrives through the loop";
    deliver();
    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(form3->isVisible());
    EXPECT_EQ(calls().back(), withdraw());
    form3->hide();

    // A click on the notice itself brings the popup forward and answers nothing.
    announce(QStringLiteral("S"), QString());
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    fake.notices.choose(DesktopNotices::Action::Show);
    deliver();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form2.get()));
    EXPECT_EQ(calls().back(), post("S", "")) << "still up, not withdrawn";
    form2->Button2->click();

    // A choice on a notice whose popup was answered already does nothing.
    fake.notices.choose(DesktopNotices::Action::Snooze);
    deliver();
    EXPECT_FALSE(form2->isVisible());
    EXPECT_FALSE(form7->isVisible());

    announce(QStringLiteral("B"), QString());
    // Answered from inside the dialog's own loop, once it is open.
    bool dialogOpened = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != form7.get())
            return;
        answer.stop();
        dialogOpened = true;
        form7->ComboBox1->setEditText(QStringLiteral("3"));
        form7->Button1->click();
    });
    answer.start(0);
    fake.notices.choose(DesktopNotices::Action::Snooze);
    for (int i = 0; i < 100 && !dialogOpened; ++i)
        QTest::qWait(10);
    answer.stop();
    EXPECT_TRUE(dialogOpened);
    EXPECT_FALSE(form2->isVisible());
    EXPECT_EQ(form2->Timer1->interval(), 3 * 60000);
    EXPECT_EQ(calls().back(), withdraw());
}

// The notice is a display of its own: a popup that cannot be made (an error in its making)
// leaves the notice to say the reminder, and its 見る still offers the chooser.
TEST(NoticeWithoutPopup, StillGoesOutAndItsWatchOffersTheChooser) {
    FakeServices fake;
    Forms forms;
    std::unique_ptr<TForm3> chooser;
    forms.make = [&](FormId id) {
        if (id == FormId::Form3 && !chooser)
            chooser = makeForm<TForm3>(forms, fake.services);
    };
    Schedule schedule;
    ReminderEngine engine{schedule, fake.services.settings, fake.clock, fake.wake};
    PopupDisplay popupDisplay{engine, forms};
    NoticeDisplay noticeDisplay{engine, fake.notices};

    engine.announce({QStringLiteral("ニュースの時間ですぅ！"), QStringLiteral("８チャンに急ぐですぅ！")},
                    Options::read(fake.services.settings));
    EXPECT_EQ(forms.Form2, nullptr);
    EXPECT_EQ(fake.notices.calls, (std::vector<FakeNotices::Call>{
                                      {QStringLiteral("post"), QStringLiteral("ニュースの時間ですぅ！"),
                                       QStringLiteral("８チャンに急ぐですぅ！")}}));

    fake.notices.choose(DesktopNotices::Action::Watch);
    QCoreApplication::processEvents();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(fake.notices.calls.back().op, QStringLiteral("withdraw"));
    chooser->hide();
}

} // namespace
