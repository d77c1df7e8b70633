// The row edit hand-over: clicks and keyboard moves in the main window's grids open the
// editor on the current row, OK writes the row back, and every use of the editor saves.
#include "FileChecks.h"
#include "ProgramParts.h"
#include "TestText.h"
#include "WindowTest.h"

#include "platform/IniText.h"

#include "widgets/ErrorDisplay.h"
#include "widgets/StringGrid.h"
#include "windows/MainWindow.h"
#include "windows/NoticeWindow.h"
#include "windows/ReminderPopup.h"
#include "windows/RowEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>

namespace {

// Each test queues what to do in the editor with answer() and then clicks or presses a key in a
// grid. That step returns only when the editor has closed, so the counters, the schedule and the
// settings file can be checked right after it.
class HandoverTest : public WindowTest {
protected:
    // The file has to be there before the main window is made, as the rows come from it. With an
    // empty argument no file is written, and tests can then tell a save by the file's mere
    // existence.
    void make(const QByteArray& ini = {}) {
        if (!ini.isEmpty())
            fs.writeIni(ini);
        main = makeForm<TForm1>();
        main->Timer2->stop(); // no ticks in these tests (nor reminder checks: no engine is made)
        editor = makeForm<TForm4>();
        notice = makeForm<TForm6>();
    }
    // Also turns to the tab of the list, since a click or the focus needs a grid that is showing.
    // List 1 is on tab 0, list 9 on tab 8.
    StringGrid* grid(ListNo list) {
        main->PageControl1->setCurrentIndex(list - 1);
        return main->grid(list);
    }
    // The next editor that opens is worked by `act`; what it showed is kept.
    void answer(std::function<void(TForm4&)> act) {
        // The timer fires in the editor's own loop, so answer() has to come before the step that
        // opens it. `act` is copied, because this function has long returned by then. Where no
        // editor is expected, the test runs the events itself, the timer finds none and `opened`
        // stays 0.
        QTimer::singleShot(0, [this, act] {
            auto* e = qobject_cast<TForm4*>(QApplication::activeModalWidget());
            if (!e)
                return;
            ++opened;
            title = e->Label1->text();
            for (QLineEdit* line : e->findChildren<QLineEdit*>()) {
                // A combo box has a line edit inside it. Its text is filed under the name of the
                // box, so that "ComboBox1" and "Edit1" are looked up in the same way.
                QWidget* owner = qobject_cast<QComboBox*>(line->parentWidget()) ? line->parentWidget() : line;
                shown[owner->objectName()] = line->text();
            }
            act(*e);
            // An editor left open would keep its loop, and with it the whole test, running for
            // ever. The failure is noted and the editor closed by force.
            if (e->isVisible()) {
                ADD_FAILURE() << "the editor was left open";
                e->done(0);
            }
        });
    }
    static void ok(TForm4& e) { QTest::mouseClick(e.Button1, Qt::LeftButton); }
    static void cancel(TForm4& e) { QTest::mouseClick(e.Button2, Qt::LeftButton); }
    // Pastes text into a control as a user would.
    static void paste(QWidget* control, const QString& text) {
        // For a combo box the line edit inside it takes the text. Everything is selected first, so
        // the paste replaces the old text, and going by the clipboard and Ctrl+V keeps the limits
        // that the control sets on input.
        auto* box = qobject_cast<QComboBox*>(control);
        QLineEdit* line = box ? box->lineEdit() : qobject_cast<QLineEdit*>(control);
        line->selectAll();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    }
    void clickCell(StringGrid* g, int row, int column) {
        const QModelIndex index = g->model()->index(row, column);
        // A row outside the visible part has its rectangle outside the viewport too, and a click
        // there would miss it.
        g->scrollTo(index);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
    }
    // The raw bytes as the schedule has them, not decoded, so that tests can tell a kept cell from
    // one encoded anew.
    QByteArray cell(ListNo list, int row, int column) {
        return main->schedule().list(list).cell(row, column);
    }

    std::unique_ptr<TForm1> main;
    std::unique_ptr<TForm4> editor;
    std::unique_ptr<TForm6> notice;
    // Counts the editors that answer() found. `title` and `shown` are those of the last one, and
    // they stay empty if none opened.
    int opened = 0;
    QString title;
    std::map<QString, QString> shown;
};

// One kind of list: the row as the file gives it, what the editor must show of it, one control
// changed, and the whole row and the file's key expected afterwards.
struct KindCase {
    const char* name;
    ListNo list;
    int row;
    int column; // the cell clicked
    QByteArray ini;
    const char* title;
    std::map<QString, QString> shown;
    std::pair<const char*, const char*> change; // control, new text
    std::vector<const char*> cellsAfter;        // columns 0.. of the row, UTF-8
    const char* key;                            // the changed key in the settings file
};
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class HandoverKinds : public HandoverTest, public testing::WithParamInterface<KindCase> {};

TEST_P(HandoverKinds, CellsGoInAndComeBackInTheirColumns) {
    const KindCase& c = GetParam();
    make(c.ini);
    answer([&c](TForm4& e) {
        paste(e.findChild<QWidget*>(QLatin1String(c.change.first)), QString::fromUtf8(c.change.second));
        ok(e);
    });
    // Which cell of the row is clicked makes no difference to what opens. The three cases click
    // columns 3, 0 and 6 and each gets the whole row.
    clickCell(grid(c.list), c.row, c.column);

    ASSERT_EQ(opened, 1);
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    for (const auto& [control, text] : c.shown)
        EXPECT_EQ(shown[control], text) << control.toStdString();
    // The whole row is compared and not just the changed cell: a value that came back one column
    // off would show here. The lists differ in this, with the time starting at column 0, 1 or 2.
    for (size_t column = 0; column < c.cellsAfter.size(); ++column)
        EXPECT_EQ(cell(c.list, c.row, int(column)), sjis(c.cellsAfter[column])) << column;
    const QByteArray section(sectionOf(c.list));
    // `key` names the changed cell only, so the file must hold the new text under it, in CP932 as
    // the schedule does.
    EXPECT_EQ(fs.settingsFile->readString(section.constData(), c.key), sjis(c.change.second));
    EXPECT_EQ(notice->Panel1->text(), QStringLiteral("編集データを登録しました。"));
}

using S = std::map<QString, QString>;
INSTANTIATE_TEST_SUITE_P(
    Kinds, HandoverKinds,
    testing::Values(
        KindCase{"Weekly",
                 1,
                 4,
                 3,
                 "[SUN]\r\n4-ap=PM\r\n4-hh=9\r\n4-mm=00\r\n4-ti=" + sjis("ニュース") + "\r\n4-ch=NHK\r\n",
                 "日曜日の4行目を編集",
                 S{{"ComboBox1", "PM"},
                   {"ComboBox2", "9"},
                   {"ComboBox3", "00"},
                   {"Edit1", QStringLiteral("ニュース")},
                   {"Edit2", "NHK"}},
                 {"Edit2", "BS1"},
                 {"PM", "9", "00", "ニュース", "BS1"},
                 "4-ch"},
        KindCase{"Special",
                 SpecialList,
                 2,
                 0,
                 "[SPC]\r\n2-da=15\r\n2-ap=AM\r\n2-hh=7\r\n2-mm=30\r\n2-ti=" + sjis("特番") +
                     "\r\n2-ch=8\r\n",
                 "特別番組の2行目を編集",
                 S{{"ComboBox4", "15"},
                   {"ComboBox1", "AM"},
                   {"ComboBox2", "7"},
                   {"ComboBox3", "30"},
                   {"Edit1", QStringLiteral("特番")},
                   {"Edit2", "8"}},
                 {"ComboBox4", "31"},
                 {"31", "AM", "7", "30", "特番", "8"},
                 "2-da"},
        KindCase{"Everyday",
                 EverydayList,
                 3,
                 6,
                 "[EVD]\r\n3-fr=" + sjis("月") + "\r\n3-en=" + sjis("金") +
                     "\r\n3-ap=AM\r\n3-hh=6\r\n3-mm=45\r\n3-ti=" + sjis("天気") + "\r\n3-ch=NHK\r\n",
                 "毎日の3行目を編集",
                 S{{"ComboBox5", QStringLiteral("月")},
                   {"ComboBox6", QStringLiteral("金")},
                   {"ComboBox1", "AM"},
                   {"ComboBox2", "6"},
                   {"ComboBox3", "45"},
                   {"Edit1", QStringLiteral("天気")},
                   {"Edit2", "NHK"}},
                 {"ComboBox6", "土"},
                 {"月", "土", "AM", "6", "45", "天気", "NHK"},
                 "3-en"}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// The file before the edit, and whether the edit ends with OK or with Cancel. Either way the file
// must be replaced exactly once.
struct OneWriteCase {
    const char* name;
    QByteArray ini; // empty: no file
    bool ok;        // else Cancel
};
void PrintTo(const OneWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class OneWrite : public HandoverTest, public testing::WithParamInterface<OneWriteCase> {};

// An edit replaces the file once, and leaves the bytes that the editor's position written alone
// and then the whole schedule would leave, one replacement after the other.
TEST_P(OneWrite, AnEditIsOneReplacementWithTheBytesOfThePositionThenTheRows) {
    const OneWriteCase& c = GetParam();
    make(c.ini);
    // Counting starts after make(), so that the writing of the case's own file is not taken for a
    // save.
    ReplacementCount replacements(fs.iniPath);
    ASSERT_TRUE(replacements.watching());
    answer([&c](TForm4& e) {
        // Gives the editor a position to save: x becomes Left=210 and y becomes Top=140 in the
        // entries expected below.
        e.move(210, 140);
        const std::pair<QWidget*, const char*> row[] = {{e.ComboBox1, "PM"},
                                                        {e.ComboBox2, "9"},
                                                        {e.ComboBox3, "00"},
                                                        {e.Edit1, "title"},
                                                        {e.Edit2, "BS"}};
        for (const auto& [control, text] : row)
            paste(control, QString::fromLatin1(text));
        // The boxes are filled for Cancel too, so that case also shows that typed text does not
        // reach the row.
        c.ok ? ok(e) : cancel(e);
    });
    clickCell(grid(1), 2, 0);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(replacements.take(), 1);

    // Built from the case's own bytes in two steps, position first and then the schedule. The
    // order matters where a section is new, as it decides which is added first. The schedule is
    // read after the edit and so already has the new row.
    QByteArray expected = c.ini;
    ASSERT_TRUE(IniText::applyAllTo(expected, {{"InputForm", "Top", "140"}, {"InputForm", "Left", "210"}}));
    ASSERT_TRUE(IniText::applyAllTo(expected, scheduleBatch(main->pos(), main->schedule()).entries()));
    EXPECT_EQ(fs.readIni(), expected);
    EXPECT_EQ(cell(1, 2, 4), c.ok ? QByteArray("BS") : QByteArray());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u"\n").toStdString();
}

// The files differ in what a rewrite could disturb: no file at all, a section name in other letter
// case, bare line feeds with no break at the end, and UTF-16 with its mark.
INSTANTIATE_TEST_SUITE_P(
    Files, OneWrite,
    testing::Values(OneWriteCase{"NoFileYet", {}, true},
                    OneWriteCase{"PositionFirstInAnotherSpelling",
                                 "[inputForm]\r\nLeft=80\r\nTop=120\r\n[SUN]\r\n2-ti=x\r\n", true},
                    OneWriteCase{"NoPositionYetAndNoLastLineBreak", "[MainForm]\nTop=3\n[SUN]\n2-ti=x", true},
                    OneWriteCase{"Utf16WithItsMark",
                                 utf16File(QStringLiteral("[SUN]\r\n2-ti=映画\r\n[InputForm]\r\nTop=1\r\n")),
                                 true},
                    OneWriteCase{"Cancel", "[SUN]\r\n2-ti=x\r\n", false}),
    [](const testing::TestParamInfo<OneWriteCase>& info) { return std::string(info.param.name); });

TEST_F(HandoverTest, HeaderClickOpensNothingAndWritesNothing) {
    const QByteArray ini = "[SUN]\r\n1-ti=x\r\n";
    make(ini);
    StringGrid* g = grid(1);
    // Puts the current cell on row 5 without opening anything, so that a header click which moved
    // it would be seen.
    g->setCurrentIndex(g->model()->index(5, 2));
    answer(cancel);
    QHeaderView* header = g->horizontalHeader();
    ASSERT_TRUE(header->isVisible());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(3) + 5, 5));
    // Runs the timer queued by answer(). Without this, `opened` would be 0 merely because nobody
    // had looked for an editor yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(g->currentIndex().row(), 5);
    EXPECT_EQ(fs.readIni(), ini);
}

TEST_F(HandoverTest, HeaderRowStaysOnTopWhileTheRowsScroll) {
    make();
    StringGrid* g = grid(1);
    g->scrollTo(g->model()->index(10, 0));
    // Makes sure that the grid did scroll; otherwise the header would be on top anyway and the
    // checks below would show nothing.
    EXPECT_GT(g->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(g->horizontalHeader()->isVisible());
    EXPECT_EQ(g->horizontalHeader()->height(), g->verticalHeader()->defaultSectionSize());
    // The captions are row 0 of the model. That row is hidden among the others and shown by the
    // header instead, at the height of an ordinary row.
    EXPECT_TRUE(g->isRowHidden(0));
    EXPECT_EQ(g->model()->index(0, 3).data().toString(), QStringLiteral("番組タイトル"));
}

TEST_F(HandoverTest, CancelLeavesTheRowYetSavesEverything) {
    make("[SUN]\r\n2-ti=" + sjis("映画") + "\r\n");
    answer([](TForm4& e) {
        paste(e.Edit1, QStringLiteral("別の題"));
        cancel(e);
    });
    clickCell(grid(1), 2, 0);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(cell(1, 2, 3), sjis("映画"));
    const QByteArray saved = fs.readIni();
    // The file began with one key in [SUN]. That it now has the window's section, the last list
    // and keys of row 10 shows that the whole schedule was written, empty cells included.
    EXPECT_TRUE(saved.contains("[MainForm]\r\n"));
    EXPECT_TRUE(saved.contains("[EVD]\r\n"));
    EXPECT_TRUE(saved.contains("10-ch="));
    EXPECT_EQ(fs.settingsFile->readString("SUN", "2-ti"), sjis("映画"));
    EXPECT_EQ(notice->Panel1->text(), QStringLiteral("編集をキャンセルしました。"));
}

TEST_F(HandoverTest, OkWithoutChangesKeepsHandEditedBytes) {
    const QByteArray title("\xED\x40\xFF"
                           "X",
                           4);
    // Values as someone might type them into the file: lower case, an hour of 13, minutes without
    // a leading zero, and a title whose bytes need not survive decoding and encoding. OK must
    // leave a cell whose box was not changed with the bytes it had.
    make("[MON]\r\n7-ap=pm\r\n7-hh=13\r\n7-mm=5\r\n7-ti=" + title + "\r\n");
    answer(ok);
    clickCell(grid(2), 7, 4);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(cell(2, 7, 0), QByteArray("pm"));
    EXPECT_EQ(cell(2, 7, 1), QByteArray("13"));
    EXPECT_EQ(cell(2, 7, 2), QByteArray("5"));
    EXPECT_EQ(cell(2, 7, 3), title);
    EXPECT_EQ(fs.settingsFile->readString("MON", "7-ti"), title);
    EXPECT_EQ(fs.settingsFile->readString("MON", "7-hh"), QByteArray("13"));
}

TEST_F(HandoverTest, EmptyRowOpensEmptyAndStaysEmpty) {
    make();
    answer(ok);
    clickCell(grid(SpecialList), 9, 4);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(title, QStringLiteral("特別番組の9行目を編集"));
    // Covers the boxes that this list does not use as well, as `shown` has every line edit of the
    // editor.
    for (const auto& [control, text] : shown)
        EXPECT_TRUE(text.isEmpty()) << control.toStdString();
    for (int column = 0; column < 6; ++column)
        EXPECT_TRUE(cell(SpecialList, 9, column).isEmpty());
    // An empty cell is saved as a key without a value, not left out.
    EXPECT_TRUE(fs.readIni().contains("9-da=\r\n"));
}

TEST_F(HandoverTest, ClickOnTheCurrentCellOpensItAgain) {
    make();
    StringGrid* g = grid(3);
    answer(cancel);
    clickCell(g, 4, 1);
    // The second click moves nothing, as the cell is already the current one. The editor therefore
    // has to open on the click itself and not only on a change of the current cell.
    answer(cancel);
    clickCell(g, 4, 1);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(title, QStringLiteral("火曜日の4行目を編集"));
}

// A key pressed with a given cell current, and the title of the editor it must open. The title
// names the row reached, which need not be the row started from.
struct KeyCase {
    const char* name;
    ListNo list;
    int row, column; // the current cell before the key
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* opens; // the editor's title, or null for none
};
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyMoves : public HandoverTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyMoves, OpenTheEditorForTheRowReached) {
    const KeyCase& c = GetParam();
    make();
    StringGrid* g = grid(c.list);
    g->setCurrentIndex(g->model()->index(c.row, c.column));
    g->setFocus();
    answer(cancel);
    QTest::keyClick(g, c.key, c.modifiers);
    // If the key opened no editor, the queued timer is still waiting; it runs out here and finds
    // nothing.
    QCoreApplication::processEvents();
    if (c.opens) {
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(title, QString::fromUtf8(c.opens));
    } else {
        EXPECT_EQ(opened, 0);
        // make() wrote no file, so any save at all would have created it.
        EXPECT_FALSE(QFile::exists(fs.iniPath)); // nothing opened, nothing saved
    }
    // Row 0 holds the captions, and no key may make it the current row.
    EXPECT_GE(g->currentIndex().row(), 1);
}

// A move within the row opens the editor just as a change of row does. Tab in the last column, 4,
// goes on to the next row, and Shift+Tab in column 0 of row 3 goes back to row 2. Down in row 10
// and Up in row 1 have nowhere to go and open nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMoves,
    testing::Values(KeyCase{"DownToNextRow", 1, 3, 0, Qt::Key_Down, {}, "日曜日の4行目を編集"},
                    KeyCase{"DownInLastRow", 1, 10, 0, Qt::Key_Down, {}, nullptr},
                    KeyCase{"UpInFirstRow", 1, 1, 2, Qt::Key_Up, {}, nullptr},
                    KeyCase{"RightInTheRow", 5, 6, 0, Qt::Key_Right, {}, "木曜日の6行目を編集"},
                    KeyCase{"PageUpStopsAtRowOne", 9, 3, 0, Qt::Key_PageUp, {}, "毎日の1行目を編集"},
                    KeyCase{"TypingALetter", 1, 2, 3, Qt::Key_A, {}, nullptr},
                    KeyCase{"TabInMonday", 2, 1, 0, Qt::Key_Tab, {}, "月曜日の1行目を編集"},
                    KeyCase{"TabAtTheRowEnd", 2, 1, 4, Qt::Key_Tab, {}, "月曜日の2行目を編集"},
                    KeyCase{"ShiftTabAtTheRowStart", 8, 3, 0, Qt::Key_Tab, Qt::ShiftModifier,
                            "特別番組の2行目を編集"},
                    KeyCase{"TabInSunday", 1, 1, 0, Qt::Key_Tab, {}, nullptr}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(HandoverTest, TabLeavesTheSundayGridButStaysInTheOthers) {
    make();
    StringGrid* sunday = grid(1);
    sunday->setFocus();
    QTest::keyClick(sunday, Qt::Key_Tab);
    // Sunday's grid lets Tab move the focus on to another control. In the other grids Tab goes to
    // the next cell, here from column 0 to 1, and so opens the editor.
    EXPECT_NE(main->focusWidget(), sunday);

    StringGrid* monday = grid(2);
    monday->setFocus();
    answer(cancel);
    QTest::keyClick(monday, Qt::Key_Tab);
    EXPECT_EQ(main->focusWidget(), monday);
    EXPECT_EQ(monday->currentIndex().column(), 1);
    EXPECT_EQ(opened, 1);
}

TEST_F(HandoverTest, RefusedSaveIsReportedAndTheGridKeepsTheEdit) {
    make();
    ASSERT_TRUE(fs.refuseWrites());
    answer([](TForm4& e) {
        paste(e.Edit2, QStringLiteral("BS"));
        ok(e);
    });
    clickCell(grid(4), 1, 0);
    ASSERT_EQ(opened, 1);
    // The row is written to the schedule even though the save fails, so the edit is not lost and a
    // later save can still bring it to the file.
    EXPECT_EQ(cell(4, 1, 4), QByteArray("BS"));
    // The editor's position and the schedule go in one save: one refusal.
    EXPECT_EQ(errors.size(), 1);
    for (const QString& e : errors)
        EXPECT_TRUE(e.endsWith(QStringLiteral(" に書き込めません"))) << e.toStdString();

    ASSERT_TRUE(fs.allowWrites());
    main->SaveIniFile(); // the next save writes the row
    EXPECT_EQ(fs.settingsFile->readString("WED", "1-ch"), QByteArray("BS"));
}

TEST_F(HandoverTest, WhileEditingOnlyTheMainWindowIsBlocked) {
    make("[SUN]\r\n1-ti=x\r\n");
    TForm2 popup(forms, fs.services);
    // Makes the reminder known to the other windows. The record does not own it, so the pointer is
    // taken out again at the end, before the local window is destroyed.
    forms.Form2 = &popup;
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    bool popupHidden = false;
    bool mainStayed = false;
    answer([&](TForm4& e) {
        popup.Show();
        // Sent to the native window and not to the button, so that the click passes the check for
        // modal windows as a real one does. A click given straight to the widget could get through
        // even where the user's would be blocked.
        QTest::mouseClick(popup.windowHandle(), Qt::LeftButton, {}, popup.Button2->geometry().center());
        popupHidden = !popup.isVisible();
        // The hide button of the main window does nothing while the editor is open.
        const QPoint hide = main->BitBtn2->mapTo(main.get(), main->BitBtn2->rect().center());
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, hide);
        mainStayed = main->isVisible();
        cancel(e);
    });
    StringGrid* g = grid(1);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 3)).center());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(popupHidden) << "a reminder shown during an edit must answer its buttons";
    EXPECT_TRUE(mainStayed);
    forms.Form2 = nullptr;
}

// What the signal handling does at the end of the program: the window's end, then the exit of
// every running loop, the editor's too.
TEST_F(HandoverTest, TheProgramEndingWhileTheEditorIsOpenSavesOnce) {
    make("[SUN]\r\n4-ti=News\r\n");
    ProgramParts parts(forms, fs, *main);
    QByteArray atTheEnd;
    bool wasOpen = false;
    // The first timer clicks the cell and stays in the editor's loop. The second is then run by
    // that inner loop, so the program's end comes while the editor is open, two loops deep.
    QTimer::singleShot(0, [this] { clickCell(grid(1), 4, 3); });
    QTimer::singleShot(0, [&] {
        auto* e = qobject_cast<TForm4*>(QApplication::activeModalWidget());
        wasOpen = e != nullptr;
        if (e)
            paste(e->Edit1, QStringLiteral("not confirmed"));
        const int code = parts.end.terminate();
        atTheEnd = fs.readIni();
        // Gone after the end's save: any later save of the row or the editor brings it back.
        QFile::remove(fs.iniPath);
        // Ends the editor's loop as well as the one started by exec() below. The click of the
        // first timer then returns, and whatever it does after the editor must not save again.
        QCoreApplication::exit(code);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    ASSERT_TRUE(wasOpen);
    // Hiding the editor is one more chance for a late save; the file removed above must still be
    // missing afterwards.
    editor->hide();
    EXPECT_FALSE(QFile::exists(fs.iniPath)) << "saved again after the end";
    EXPECT_TRUE(atTheEnd.contains("4-ti=News\r\n")) << "the end saved the row as it was";
    EXPECT_EQ(cell(1, 4, 3), QByteArray("News"))
        << "nothing written back from an editor that was not confirmed";
}

// Minimised, the editor (modal to the main window) would leave the program out of reach: a
// double click on the icon brings both back, and the editor's next showing is a normal one.
TEST_F(HandoverTest, AMinimisedEditorComesBackWithTheMainWindow) {
    make();
    main->show();
    bool restored = false;
    answer([&](TForm4& e) {
        e.setWindowState(Qt::WindowMinimized);
        main->setWindowState(Qt::WindowMinimized);
        main->TrayIcon1DblClick();
        restored = !e.isMinimized() && !main->isMinimized() && e.isVisible();
        // Left minimised on purpose. The same editor object is used for the next row, so its
        // window state would carry over if the next showing did not reset it.
        e.setWindowState(Qt::WindowMinimized); // and ended while minimised
        cancel(e);
    });
    clickCell(grid(1), 1, 3);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(restored);

    bool normal = false;
    answer([&](TForm4& e) {
        // Read inside the editor's loop, while it is showing; after the cancel there would be
        // nothing to learn from it.
        normal = !e.isMinimized();
        cancel(e);
    });
    clickCell(grid(1), 2, 3);
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(normal);
}

} // namespace
