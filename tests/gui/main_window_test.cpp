// The main window: loading at creation, today's tab, the clock line, the exit question,
// the saves at the end, and the window's life with and without a notification area.
#include "FileChecks.h"
#include "ProgramParts.h"
#include "TestText.h"
#include "WindowTest.h"

#include "schedule/ScheduleStore.h"
#include "widgets/ErrorDisplay.h"
#include "widgets/HelpKey.h"
#include "widgets/StringGrid.h"
#include "widgets/TrayIcon.h"
#include "windows/AboutBox.h"
#include "windows/MainWindow.h"
#include "windows/OptionsDialog.h"
#include "windows/ReminderPopup.h"
#include "windows/SnoozeDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

const QDateTime Tuesday(QDate(2026, 12, 22), QTime(19, 49, 58));

class MainWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        fs.clock.set(Tuesday);
    }

    // The main window with what start-up wires around it.
    TForm1& make() {
        parts.reset();
        main = makeForm<TForm1>();
        parts = std::make_unique<ProgramParts>(forms, fs, *main);
        return *main;
    }
    ProgramEnd& end() { return parts->end; }
    int errorBoxes() const {
        int n = 0;
        for (const auto& b : fs.dialogs.boxes)
            n += b.icon == Dialogs::Icon::Error;
        return n;
    }

    std::unique_ptr<TForm1> main;
    std::unique_ptr<ProgramParts> parts;
};

TEST_F(MainWindowTest, CreationLoadsScheduleAndPositionAndShowsTodaysTab) {
    const QByteArray ini = "[MainForm]\r\nTop=0x40\r\nLeft=75\r\n"
                           "[SUN]\r\n1-ti=" +
                           sjis("朝のニュース") +
                           "\r\n1-ch=NHK\r\n"
                           "[SPC]\r\n10-da=31\r\n"
                           "[EVD]\r\n3-fr=" +
                           sjis("月") + "\r\n";
    fs.writeIni(ini);
    TForm1& w = make();

    EXPECT_EQ(w.pos(), QPoint(75, 64)); // Left is x, Top is y
    EXPECT_EQ(w.schedule().list(1).cell(1, 3), sjis("朝のニュース"));
    EXPECT_EQ(w.schedule().list(1).cell(1, 4), QByteArray("NHK"));
    EXPECT_EQ(w.schedule().list(SpecialList).cell(10, 0), QByteArray("31"));
    EXPECT_EQ(w.schedule().list(EverydayList).cell(3, 0), sjis("月"));
    EXPECT_EQ(w.schedule().list(3).cell(0, 3), sjis("番組タイトル"));
    EXPECT_EQ(w.schedule().list(SpecialList).cell(0, 0), sjis("日"));
    EXPECT_EQ(w.schedule().list(EverydayList).cell(0, 1), sjis("至"));

    EXPECT_EQ(w.PageControl1->currentIndex(), 2); // TUE
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tivoket Ver2.1"));
    EXPECT_EQ(fs.readIni(), ini); // loading wrote nothing
    // The reminder check wakes at once (a reminder may have fallen before the start), then at
    // the next second 0 on the wall clock; the shown window's clock line ticks each second.
    EXPECT_EQ(parts->engine.Timer1, &fs.wake);
    EXPECT_EQ(fs.wake.at(), Tuesday);
    fs.wake.fire();
    EXPECT_EQ(fs.wake.at(), Tuesday.addSecs(2));
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_EQ(w.Timer2->interval(), 1000);
    EXPECT_EQ(w.Timer2->timerType(), Qt::PreciseTimer);
}

// The clock line ticks only while it can be seen; the reminder check wakes all the same.
TEST_F(MainWindowTest, TheClockLineTicksOnlyWhileTheWindowIsShown) {
    fs.writeIni("[OPTION]\r\nStartUp=1\r\n");
    TForm1& w = make();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_TRUE(parts->engine.Timer1->isActive());

    fs.clock.set(Tuesday.addSecs(125)); // 19:52:03, shown from the icon
    w.TrayIcon1DblClick();
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_EQ(w.Label39->text(), QStringLiteral("2026 / 12 / 22   07 : 52  PM"));
    w.BitBtn2Click();
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_TRUE(parts->engine.Timer1->isActive());
}

TEST_F(MainWindowTest, MissingFileGivesDefaultPosition) {
    TForm1& w = make();
    EXPECT_EQ(w.pos(), QPoint(30, 30));
    EXPECT_FALSE(QFile::exists(fs.iniPath));
}

TEST_F(MainWindowTest, EachGridShowsItsOwnList) {
    TForm1& w = make();
    const char* captions[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT", "Special", "Everyday"};
    ASSERT_EQ(w.PageControl1->count(), 9);
    for (ListNo n = FirstList; n <= LastList; ++n) {
        StringGrid* grid = w.findChild<StringGrid*>(QStringLiteral("StringGrid%1").arg(n));
        ASSERT_NE(grid, nullptr) << n;
        EXPECT_EQ(grid->list(), &w.schedule().list(n)) << n;
        EXPECT_EQ(grid->Tag, n <= 7 ? 1 : n == SpecialList ? 2 : 3) << n;
        EXPECT_EQ(w.PageControl1->tabText(n - 1), QString::fromLatin1(captions[n - 1])) << n;
        EXPECT_TRUE(w.PageControl1->widget(n - 1)->isAncestorOf(grid)) << n;
        EXPECT_EQ(grid->tabMovesBetweenCells(), n != 1) << n;
    }
}

TEST_F(MainWindowTest, StartUpKeepsTheWindowHiddenWithTheIconShown) {
    fs.writeIni("[OPTION]\r\nStartUp=1\r\n");
    TForm1& w = make();
    EXPECT_FALSE(w.isVisible());
    ASSERT_FALSE(fs.notify.calls.empty());
    EXPECT_EQ(fs.notify.calls[0].op, QStringLiteral("add"));
    EXPECT_EQ(fs.notify.calls[0].tip, QStringLiteral("Tivoket"));
    EXPECT_TRUE(fs.notify.calls[0].hasIcon);
    EXPECT_TRUE(fs.dialogs.boxes.empty());
}

TEST_F(MainWindowTest, DoubleClickOnTheIconShowsTheWindowOnTodaysTab) {
    fs.writeIni("[OPTION]\r\nStartUp=1\r\n");
    TForm1& w = make();
    EXPECT_EQ(w.PageControl1, nullptr); // in the notification area alone: not built yet
    fs.notify.send(w.TrayIcon1->IconId(), NotifyArea::LButtonDblClk);
    EXPECT_TRUE(w.isVisible());
    ASSERT_NE(w.PageControl1, nullptr);
    EXPECT_EQ(w.PageControl1->currentIndex(), 2);
}

TEST_F(MainWindowTest, ShowingAgainReturnsToTodaysTabOnlyFromHidden) {
    TForm1& w = make();
    w.PageControl1->setCurrentIndex(SpecialList - 1);
    w.TrayIcon1DblClick(); // already shown: the tab stays
    EXPECT_EQ(w.PageControl1->currentIndex(), SpecialList - 1);

    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    fs.clock.set(QDateTime(QDate(2026, 12, 26), QTime(9, 0))); // a Saturday by now
    w.TrayIcon1DblClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.PageControl1->currentIndex(), 6);
}

struct ClockCase {
    QDateTime at;
    const char* text;
    QColor colour;
};

TEST_F(MainWindowTest, ClockLineFormAndWeekdayColour) {
    TForm1& w = make();
    const QColor navy(0, 0, 128);
    const ClockCase cases[] = {
        {QDateTime(QDate(2026, 12, 22), QTime(0, 30)), "2026 / 12 / 22   12 : 30  AM", Qt::black},
        {QDateTime(QDate(2026, 12, 22), QTime(12, 30)), "2026 / 12 / 22   12 : 30  PM", Qt::black},
        {QDateTime(QDate(2026, 12, 26), QTime(14, 5)), "2026 / 12 / 26   02 : 05  PM", navy},
        {QDateTime(QDate(2026, 12, 20), QTime(11, 59, 59)), "2026 / 12 / 20   11 : 59  AM",
         QColor(255, 0, 0)},
        {QDateTime(QDate(2027, 1, 4), QTime(23, 9)), "2027 / 01 / 04   11 : 09  PM", Qt::black},
    };
    for (const ClockCase& c : cases) {
        fs.clock.set(c.at);
        w.Timer2Timer();
        EXPECT_EQ(w.Label39->text(), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(w.Label39->palette().color(QPalette::WindowText), c.colour) << c.text;
    }
}

TEST_F(MainWindowTest, ClockTurnsBlackAtTheFirstTickAfterSundayMidnight) {
    TForm1& w = make();
    fs.clock.set(QDateTime(QDate(2026, 12, 27), QTime(23, 59, 59)));
    w.Timer2Timer();
    EXPECT_EQ(w.Label39->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    fs.clock.advance(1);
    w.Timer2Timer();
    EXPECT_EQ(w.Label39->text(), QStringLiteral("2026 / 12 / 28   12 : 00  AM"));
    EXPECT_EQ(w.Label39->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(MainWindowTest, ExitQuestionNoLeavesEverythingAsItWas) {
    fs.writeIni("[MainForm]\r\nTop=40\r\n");
    TForm1& w = make();
    QSignalSpy ended(&end(), &ProgramEnd::ended);
    fs.dialogs.answers = {Dialogs::No};
    QTest::mouseClick(w.BitBtn3, Qt::LeftButton);

    ASSERT_EQ(fs.dialogs.boxes.size(), 1u);
    const auto& box = fs.dialogs.boxes[0];
    EXPECT_EQ(box.caption, QStringLiteral("情報"));
    EXPECT_EQ(box.text,
              QStringLiteral("　　Tivoketを終了します。\n\n（番組時間のお知らせができなくなります。）"));
    EXPECT_EQ(box.icon, Dialogs::Icon::Information);
    EXPECT_EQ(box.buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(fs.readIni(), QByteArray("[MainForm]\r\nTop=40\r\n"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ended.count(), 0);
}

TEST_F(MainWindowTest, ExitQuestionYesSavesOnceAndEnds) {
    TForm1& w = make();
    w.move(101, 202);
    w.schedule().list(4).setCell(2, 3, sjis("ドラマ"));
    QSignalSpy ended(&end(), &ProgramEnd::ended);
    fs.dialogs.answers = {Dialogs::Yes};
    w.BitBtn3Click();

    EXPECT_EQ(ended.count(), 1);
    SettingsFile saved(fs.iniPath);
    EXPECT_EQ(saved.readInteger("MainForm", "Top", 0), 202);
    EXPECT_EQ(saved.readInteger("MainForm", "Left", 0), 101);
    EXPECT_EQ(saved.readString("WED", "2-ti"), sjis("ドラマ"));
    EXPECT_TRUE(fs.readIni().contains("\r\n10-ch=\r\n"));

    // The window has ended: a further close neither saves nor ends again.
    QFile::remove(fs.iniPath);
    w.close();
    EXPECT_FALSE(QFile::exists(fs.iniPath));
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(MainWindowTest, WindowManagerCloseAsksTheExitQuestion) {
    TForm1& w = make();
    w.show();
    QSignalSpy ended(&end(), &ProgramEnd::ended);
    fs.dialogs.answers = {Dialogs::No};
    w.close(); // what a window manager's close button or Alt+F4 does
    QCoreApplication::processEvents();
    ASSERT_EQ(fs.dialogs.boxes.size(), 1u);
    EXPECT_TRUE(fs.dialogs.boxes[0].text.contains(QStringLiteral("Tivoketを終了します。")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(QFile::exists(fs.iniPath));

    fs.dialogs.answers = {Dialogs::Yes};
    w.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(QFile::exists(fs.iniPath));
}

TEST_F(MainWindowTest, RefusedSaveAtExitKeepsTheProgramRunning) {
    TForm1& w = make();
    w.schedule().list(1).setCell(1, 3, "News");
    ASSERT_TRUE(fs.refuseWrites());
    QSignalSpy ended(&end(), &ProgramEnd::ended);
    fs.dialogs.answers = {Dialogs::Yes};
    w.BitBtn3Click();

    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(parts->engine.Timer1->isActive());
    ASSERT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(fs.dialogs.boxes.back().text.contains(QStringLiteral("に書き込めません")));
    EXPECT_EQ(w.schedule().list(1).cell(1, 3), QByteArray("News"));

    // Once the file can be written again, the same exit succeeds.
    ASSERT_TRUE(fs.allowWrites());
    fs.dialogs.answers = {Dialogs::Yes};
    w.BitBtn3Click();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(SettingsFile(fs.iniPath).readString("SUN", "1-ti"), QByteArray("News"));
}

// A settings path that is a FIFO: the start neither blocks nor writes; the user is told
// once, the lists are empty, and the exit's save is refused instead of replacing it.
TEST_F(MainWindowTest, ASettingsFileThatCannotBeReadIsReportedAndNeverWrittenOver) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(fs.iniPath).constData(), 0600), 0);
    TForm1& w = make();
    fs.wake.fire();
    QCoreApplication::processEvents(); // the box comes from the running loop, after the first check
    ASSERT_EQ(errorBoxes(), 1);
    EXPECT_EQ(fs.dialogs.boxes.back().text, fs.iniPath + QStringLiteral(" を読み込めません"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(parts->engine.Timer1->isActive());
    EXPECT_EQ(w.schedule().list(1).cell(1, 3), QByteArray());
    EXPECT_EQ(w.pos(), QPoint(30, 30));

    QSignalSpy ended(&end(), &ProgramEnd::ended);
    fs.dialogs.answers = {Dialogs::Yes};
    w.BitBtn3Click();
    EXPECT_EQ(ended.count(), 0);
    ASSERT_EQ(errorBoxes(), 2);
    EXPECT_TRUE(fs.dialogs.boxes.back().text.contains(QStringLiteral("に書き込めません")));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fs.iniPath).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The file was refused at start (something else briefly in its place) and is given back: the
// run's saves never write its empty lists over the rows it never read. Untouched lists take the
// file's rows; lists the user filled go to a rescue copy, which the user is told of once.
TEST_F(MainWindowTest, AfterARefusedLoadNoSaveWritesEmptyListsOverTheFile) {
    const StateHome state(fs.dir.file(QStringLiteral("state")));
    const QByteArray rows = "[SUN]\r\n1-ti=News\r\n";
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "a row filled" : "the lists untouched");
        fs.dialogs.boxes.clear();
        ASSERT_TRUE(fs.refuseWrites());
        TForm1& w = make();
        fs.wake.fire();
        QCoreApplication::processEvents(); // the box comes from the loop, after the first check
        ASSERT_EQ(fs.dialogs.texts(), QStringList{SettingsFile::readErrorMessage(fs.iniPath)});
        ASSERT_TRUE(fs.allowWrites());
        fs.writeIni(rows);
        if (filled) {
            w.schedule().list(2).setCell(5, 3, "Late show");
            w.SaveIniFile(); // as after a row edit
            QCoreApplication::processEvents();
            const QStringList copies = QDir(state.journalFolder()).entryList(QDir::Files);
            ASSERT_EQ(copies.size(), 1);
            const QString copy = state.journalFolder() + QStringLiteral("/") + copies[0];
            EXPECT_EQ(fs.dialogs.boxes.back().text, ScheduleStore::rescueMessage(fs.iniPath, copy));
            EXPECT_EQ(SettingsFile(copy).readString("MON", "5-ti"), QByteArray("Late show"));
        }
        const std::size_t boxes = fs.dialogs.boxes.size();
        QSignalSpy ended(&end(), &ProgramEnd::ended);
        fs.dialogs.answers = {Dialogs::Yes};
        w.BitBtn3Click();
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(fs.dialogs.boxes.size(), boxes + 1) << "only the exit question";
        if (filled) {
            EXPECT_EQ(fs.readIni(), rows);
            EXPECT_EQ(QDir(state.journalFolder()).entryList(QDir::Files).size(), 1);
        } else {
            EXPECT_EQ(w.schedule().list(1).cell(1, 3), QByteArray("News"));
            EXPECT_EQ(SettingsFile(fs.iniPath).readString("SUN", "1-ti"), QByteArray("News"));
        }
    }
}

TEST_F(MainWindowTest, SaveRequestSavesAndRunsOn) {
    TForm1& w = make();
    w.schedule().list(2).setCell(5, 4, "CX");
    QSignalSpy ended(&end(), &ProgramEnd::ended);
    EXPECT_TRUE(end().commitSession());

    EXPECT_EQ(SettingsFile(fs.iniPath).readString("MON", "5-ch"), QByteArray("CX"));
    EXPECT_TRUE(fs.dialogs.boxes.empty());
    EXPECT_EQ(ended.count(), 0) << "a checkpoint asks for the same save: the session may go on";
    EXPECT_TRUE(parts->engine.Timer1->isActive());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, SessionEndSavesOnceWithoutTheQuestion) {
    struct Case {
        const char* name;
        bool saveRequestFirst;
        bool changeAfterIt;
        bool writesAtEnd;
    };
    for (const Case& c :
         {Case{"end alone", false, false, true}, Case{"after a save request", true, false, false},
          Case{"after a save request and a change", true, true, true}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(fs.iniPath);
        fs.dialogs.boxes.clear();
        TForm1& w = make();
        if (c.saveRequestFirst) {
            ASSERT_TRUE(end().commitSession());
            ASSERT_TRUE(QFile::remove(fs.iniPath));
        }
        if (c.changeAfterIt)
            w.schedule().list(3).setCell(1, 3, "News");
        QSignalSpy ended(&end(), &ProgramEnd::ended);
        EXPECT_EQ(end().endSession(), 0);

        EXPECT_EQ(ended.count(), 1);
        EXPECT_TRUE(fs.dialogs.boxes.empty());
        EXPECT_FALSE(parts->engine.Timer1->isActive());
        EXPECT_EQ(QFile::exists(fs.iniPath), c.writesAtEnd);

        // Nothing after the end writes again.
        QFile::remove(fs.iniPath);
        w.close();
        end().terminate();
        end().endSession();
        EXPECT_FALSE(QFile::exists(fs.iniPath));
        EXPECT_EQ(ended.count(), 1);
    }
}

TEST_F(MainWindowTest, RefusedSaveRequestIsReportedAndTheProgramRunsOn) {
    make();
    ASSERT_TRUE(fs.refuseWrites());
    QSignalSpy ended(&end(), &ProgramEnd::ended);

    EXPECT_FALSE(end().commitSession([] { return true; }));
    EXPECT_EQ(errorBoxes(), 1);
    // Without leave to ask during the request, the error comes right after it.
    EXPECT_FALSE(end().commitSession([] { return false; }));
    EXPECT_EQ(errorBoxes(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(errorBoxes(), 2);
    EXPECT_TRUE(fs.dialogs.boxes.back().text.contains(QStringLiteral("に書き込めません")));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(parts->engine.Timer1->isActive());
}

TEST_F(MainWindowTest, TerminationEndsEvenWhenTheSaveIsRefusedAndKeepsARescueCopy) {
    const QString state = fs.dir.file(QStringLiteral("state"));
    const bool hadState = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    fs.writeIni("[SUN]\r\n1-ti=News\r\n");
    TForm1& w = make();
    w.move(40, 50);
    w.schedule().list(2).setCell(5, 3, "Late show");
    ASSERT_TRUE(fs.refuseWrites());
    QSignalSpy ended(&end(), &ProgramEnd::ended);

    EXPECT_EQ(end().terminate(), 1) << "a refused save ends with a non-zero code";
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(fs.dialogs.boxes.empty());
    const QStringList copies = QDir(state + QStringLiteral("/tivoket")).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1) << copies.join(u' ').toStdString();
    EXPECT_EQ(copies[0], QStringLiteral("tivoket-rescue-20261222-194958.INI"));
    SettingsFile rescued(state + QStringLiteral("/tivoket/") + copies[0]);
    EXPECT_EQ(rescued.readString("SUN", "1-ti"), QByteArray("News"));
    EXPECT_EQ(rescued.readString("MON", "5-ti"), QByteArray("Late show"));
    EXPECT_EQ(rescued.readInteger("MainForm", "Left", 0), 40);
    EXPECT_EQ(rescued.readInteger("MainForm", "Top", 0), 50);

    EXPECT_EQ(end().terminate(), 0) << "an ended window does nothing more";
    EXPECT_EQ(QDir(state + QStringLiteral("/tivoket")).entryList(QDir::Files).size(), 1);
    if (hadState)
        qputenv("XDG_STATE_HOME", savedState);
    else
        qunsetenv("XDG_STATE_HOME");
}

// A signal or the session's end before the windows are made: nothing to save, and the end is
// kept for the start to return with.
TEST_F(MainWindowTest, AnEndBeforeTheWindowsAreMadeWritesNothing) {
    ProgramEnd early(forms, fs.services);
    EXPECT_TRUE(early.commitSession());
    EXPECT_EQ(early.terminate(), 0);
    EXPECT_TRUE(early.hasEnded());
    EXPECT_EQ(early.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(fs.iniPath));
}

TEST_F(MainWindowTest, TerminationThatSavesEndsWithCodeZero) {
    TForm1& w = make();
    w.schedule().list(1).setCell(2, 3, "Movie");
    EXPECT_EQ(end().terminate(), 0);
    EXPECT_EQ(SettingsFile(fs.iniPath).readString("SUN", "2-ti"), QByteArray("Movie"));
}

TEST_F(MainWindowTest, WithoutNotificationAreaTheWindowStaysReachable) {
    fs.notify.available = false;
    fs.writeIni("[OPTION]\r\nStartUp=1\r\n");
    TForm1& w = make();

    // First a while for an area to come up, with the timers running and nothing said.
    auto* wait = w.findChild<QTimer*>(QStringLiteral("trayWait"));
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->isActive());
    EXPECT_EQ(wait->interval(), TForm1::TrayWaitMs);
    EXPECT_GE(TForm1::TrayWaitMs, 5000);
    EXPECT_TRUE(parts->engine.Timer1->isActive());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(fs.dialogs.boxes.empty());
    w.trayWaitOver();

    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Timer2->isActive());
    ASSERT_EQ(fs.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fs.dialogs.boxes[0].text, QStringLiteral("タスクトレイにアイコンを登録できません。"));
    EXPECT_FALSE(w.BitBtn2->isEnabled());
    w.BitBtn2Click();
    EXPECT_TRUE(w.isVisible());

    // An area appears: the icon joins it and hiding works.
    fs.notify.available = true;
    Q_EMIT fs.notify.availabilityChanged(true);
    EXPECT_TRUE(w.TrayIcon1->Registered());
    EXPECT_TRUE(w.BitBtn2->isEnabled());
    w.BitBtn2Click();
    EXPECT_FALSE(w.isVisible());

    // It goes away again while the window is hidden: the window comes back.
    fs.notify.available = false;
    Q_EMIT fs.notify.availabilityChanged(false);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.BitBtn2->isEnabled());
    EXPECT_EQ(fs.dialogs.boxes.size(), 1u);
}

// Messages at start (a settings file that cannot be read, where a cut save's content went) come
// from the running loop once the first check has run: a reminder due at the start is up by then,
// and the check and the clock tick under the box.
TEST_F(MainWindowTest, MessagesAtStartComeAfterTheFirstCheck) {
    for (const bool unreadable : {true, false}) {
        SCOPED_TRACE(unreadable ? "unreadable" : "informed");
        fs.dialogs.boxes.clear();
        parts.reset();
        main.reset();
        auto popup = makeForm<TForm2>();
        if (unreadable) {
            ASSERT_TRUE(fs.refuseWrites()); // a folder where the file should be
        } else { // a programme of 20:00, whose reminder at 19:50 comes at the start at 19:52
            fs.writeIni("[OPTION]\r\nStartUp=1\r\n[TUE]\r\n1-ap=PM\r\n1-hh=8\r\n1-mm=0\r\n1-ti=news\r\n");
        }
        fs.clock.set(Tuesday.addSecs(120));
        TForm1& w = make();
        if (!unreadable)
            w.informAtStart(QStringLiteral("kept aside"));
        bool popupUp = false;
        fs.dialogs.onBox = [&](const FakeDialogs::Box&) { popupUp = popup->isVisible(); };
        QCoreApplication::processEvents();
        EXPECT_TRUE(fs.dialogs.boxes.empty()) << "before the first check";
        EXPECT_TRUE(parts->engine.Timer1->isActive());
        fs.wake.fire();
        QCoreApplication::processEvents();
        ASSERT_EQ(fs.dialogs.boxes.size(), 1u);
        EXPECT_EQ(fs.dialogs.boxes[0].text,
                  unreadable ? SettingsFile::readErrorMessage(fs.iniPath) : QStringLiteral("kept aside"));
        EXPECT_EQ(popupUp, !unreadable) << "the reminder due at the start comes before the box";
        fs.dialogs.onBox = {};
        if (unreadable) {
            ASSERT_TRUE(fs.allowWrites());
        }
    }
}

TEST_F(MainWindowTest, AnAreaThatComesUpDuringTheWaitTakesTheIconSilently) {
    // Seen by the periodic check, or only by the last try at the end of the wait.
    for (const bool signalled : {true, false}) {
        SCOPED_TRACE(signalled);
        fs.dialogs.boxes.clear();
        fs.notify.available = false;
        fs.writeIni("[OPTION]\r\nStartUp=1\r\n");
        TForm1& w = make();
        EXPECT_FALSE(w.TrayIcon1->Registered());
        fs.notify.available = true;
        if (signalled)
            Q_EMIT fs.notify.availabilityChanged(true);
        w.trayWaitOver();

        EXPECT_TRUE(w.TrayIcon1->Registered());
        EXPECT_TRUE(fs.dialogs.boxes.empty());
        EXPECT_FALSE(w.isVisible()) << "StartUp: the icon alone";
        w.show();
        EXPECT_TRUE(w.BitBtn2->isEnabled());
    }
    // With an area from the start there is no wait at all.
    TForm1& w = make();
    EXPECT_FALSE(w.findChild<QTimer*>(QStringLiteral("trayWait"))->isActive());
}

// A window manager may minimise any of the windows; showing one from the program brings it
// back, as there is no taskbar entry to do it from.
TEST_F(MainWindowTest, ShowingAWindowBringsItBackFromMinimised) {
    TForm1& w = make();
    auto about = makeForm<TAboutBox>();
    auto options = makeForm<TForm5>();
    const std::pair<QWidget*, std::function<void()>> cases[] = {
        {&w, [&] { w.TrayIcon1DblClick(); }},
        {about.get(), [&] { w.BitBtn6Click(); }},
        {options.get(), [&] { w.BitBtn7Click(); }},
    };
    for (const auto& [window, showIt] : cases) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        window->setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(window->isMinimized());
        showIt();
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
    }
}

// The snooze dialog is modal to the reminder alone: the icon and the main window still answer
// while it is open, and the icon brings back every open window that was minimised with it.
TEST_F(MainWindowTest, TheIconBringsBackEveryOpenWindowTheSnoozeDialogIncluded) {
    TForm1& w = make();
    auto popup = makeForm<TForm2>();
    auto snooze = makeForm<TForm7>();
    QWidget help; // another window of the program, as the help window is
    help.show();
    w.BitBtn2Click();
    ASSERT_FALSE(w.isVisible());
    popup->Announce({QStringLiteral("ニュースの時間ですぅ！"), QString()});
    bool inDialog = false;
    QTimer::singleShot(0, [&] {
        inDialog = true;
        ASSERT_EQ(QApplication::activeModalWidget(), snooze.get());
        for (QWidget* x : {static_cast<QWidget*>(popup.get()), static_cast<QWidget*>(snooze.get()), &help})
            x->setWindowState(Qt::WindowMinimized);
        w.TrayIcon1DblClick();
        EXPECT_TRUE(w.isVisible());
        for (QWidget* x : {static_cast<QWidget*>(popup.get()), static_cast<QWidget*>(snooze.get()), &help}) {
            EXPECT_TRUE(x->isVisible()) << x->objectName().toStdString();
            EXPECT_FALSE(x->isMinimized()) << x->objectName().toStdString();
        }
        // Not blocked by the dialog: a click on the main window's hide button hides it (sent
        // to the window, where the toolkit drops the clicks of a blocked one).
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                          w.BitBtn2->mapTo(&w, w.BitBtn2->rect().center()));
        EXPECT_FALSE(w.isVisible()) << "the main window is blocked by the snooze dialog";
        snooze->Button2->click();
    });
    popup->Button3->click();
    EXPECT_TRUE(inDialog);
    EXPECT_TRUE(popup->isVisible());
}

// The reminder comes up as a transient of the main window that is up; Qt's modality must not
// follow that: its snooze dialog leaves the main window free, and the main window's own modal
// dialog (a message box) leaves the reminder's buttons free.
TEST_F(MainWindowTest, TheReminderOverTheShownMainWindowSharesNoModality) {
    TForm1& w = make();
    ASSERT_TRUE(w.isVisible());
    auto popup = makeForm<TForm2>();
    auto snooze = makeForm<TForm7>();
    popup->Announce({QStringLiteral("ニュースの時間ですぅ！"), QString()});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
    bool inDialog = false;
    QTimer::singleShot(0, [&] {
        inDialog = true;
        ASSERT_EQ(QApplication::activeModalWidget(), snooze.get());
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                          w.BitBtn2->mapTo(&w, w.BitBtn2->rect().center()));
        EXPECT_FALSE(w.isVisible()) << "the main window is blocked by the reminder's snooze dialog";
        snooze->Button2->click();
    });
    popup->Button3->click();
    EXPECT_TRUE(inDialog);

    w.show();
    QMessageBox box(&w);
    box.setWindowModality(Qt::WindowModal);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, popup->Button2->geometry().center());
    EXPECT_FALSE(popup->isVisible()) << "the reminder is blocked by a modal dialog of the main window";
}

TEST_F(MainWindowTest, HelpTopicsOfTheWindowsParts) {
    TForm1& w = make();
    const std::pair<const char*, int> cases[] = {
        {"BitBtn3", 8}, {"BitBtn5", 8},      {"StringGrid1", 6}, {"StringGrid9", 6},
        {"Label39", 1}, {"PageControl1", 6}, {"Panel1", 1},
    };
    for (const auto& [name, topic] : cases) {
        auto* widget = w.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(helpContextFor(widget), topic) << name;
    }
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("TabSheet9"))->property("HelpContext").isValid());
}

TEST_F(MainWindowTest, HelpAndAboutButtons) {
    TForm1& w = make();
    EXPECT_EQ(w.focusWidget(), w.BitBtn5);
    TAboutBox about(forms, fs.services);
    forms.AboutBox = &about;
    QTest::mouseClick(w.BitBtn5, Qt::LeftButton);
    EXPECT_EQ(fs.help.contentsShown, 1);
    QTest::mouseClick(w.BitBtn6, Qt::LeftButton);
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(about.isModal());
}

} // namespace
