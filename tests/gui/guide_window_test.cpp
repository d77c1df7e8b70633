// The guide window on the fakes: a guide from a file listed, a pick into the row the way in
// asks for (a free row of the list chosen, the row of the grid's menu, the row editor's
// boxes), a full list and a row already there refused, bad files told in the window, the
// address remembered only once used, and a file dropped on the main window.
#include "FileChecks.h"
#include "WindowTest.h"

#include "guide/GuideLoader.h"
#include "guide/GuideModel.h"
#include "platform/Cp932.h"
#include "schedule/ScheduleList.h"
#include "widgets/StringGrid.h"
#include "windows/GuideWindow.h"
#include "windows/MainWindow.h"
#include "windows/NoticeWindow.h"
#include "windows/RowEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const QString WeekFile = QStringLiteral(TIVOKET_TEST_DATA "/guide/week.xml");

// The four windows share one set of fakes and one record of forms, so a pick made in the guide
// goes through the real row editor into the main window's schedule. Tests read the result from
// that schedule, from the fake settings file, or from the title and texts that okInEditor() kept.
class GuideWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The expected headings and order rest on this time. At 18:00 neither programme of the
        // first group has begun: ニュース７ starts at 19:00 and ねほりんぱほりん at 00:05 the next day, so both
        // are listed as next ones.
        fs.clock.set(QDateTime(QDate(2027, 1, 4), QTime(18, 0))); // a Monday, in Tokyo
        main = makeForm<TForm1>();
        main->Timer2->stop();
        editor = makeForm<TForm4>();
        notice = makeForm<TForm6>();
        guide = makeForm<TForm8>();
    }

    // Runs the event loop until the loader is idle, for 10 seconds at most. Idle does not mean
    // loaded: a file that failed ends the wait too, which the test of the bad files uses. A
    // timeout ends only this helper, and the calling test goes on with its failure noted.
    void load(const QString& file = WeekFile) {
        guide->openFile(file);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !guide->loader().busy(); }, 10000));
    }
    void select(const char* title) {
        for (int row = 0; row < guide->model().rowCount(); ++row) {
            // Heading rows have no entry and are passed over, so a title can match a programme
            // only. The first match wins, and its row number is used unchanged in the view's own
            // model.
            const GuideEntry* e = guide->model().entryAt(row);
            if (e && e->title == u(title)) {
                guide->TableView1->setCurrentIndex(
                    guide->TableView1->model()->index(row, GuideModel::TitleColumn));
                return;
            }
        }
        ADD_FAILURE() << "not listed: " << title;
    }
    // The next row editor that opens: its title and the texts of its fields kept, then OK.
    void okInEditor() {
        // The editor runs its own event loop, so the click or key that opens it returns only after
        // it has closed. This must therefore be called before that step: the timer fires inside
        // the editor's loop. One call serves one opening, and if no editor is up by then, nothing
        // is kept.
        QTimer::singleShot(0, [this] {
            auto* e = qobject_cast<TForm4*>(QApplication::activeModalWidget());
            if (!e)
                return;
            editorTitle = e->Label1->text();
            editorFields = QStringList{e->ComboBox1->currentText(), e->ComboBox2->currentText(),
                                       e->ComboBox3->currentText(), e->Edit1->text(), e->Edit2->text()};
            QTest::mouseClick(e->Button1, Qt::LeftButton);
        });
    }
    // The schedule holds its cells as CP932 bytes; they are decoded here so that tests can compare
    // readable text. The number of cells follows the list: five for a weekday, six for the special
    // list, seven for the everyday list.
    QStringList rowOf(ListNo list, int row) {
        QStringList cells;
        const ScheduleList& l = main->schedule().list(list);
        for (int c = 0; c < l.columns(); ++c)
            cells << Cp932::decodeLossy(l.cell(row, c));
        return cells;
    }
    void fill(ListNo list, int rows) {
        for (int row = 1; row <= rows; ++row) {
            // The same four columns are written whatever the list. In a weekday list they are the
            // time and the title; in the special list, which begins with the day, "x" lands in the
            // minutes. That is enough, as a row counts as taken even with an empty title.
            main->schedule().list(list).setCell(row, 0, "AM");
            main->schedule().list(list).setCell(row, 1, "1");
            main->schedule().list(list).setCell(row, 2, "00");
            main->schedule().list(list).setCell(row, 3, "x");
        }
    }

    // Members are destroyed in reverse order, so the guide goes first and the main window, whose
    // schedule the picks are written to, goes last.
    std::unique_ptr<TForm1> main;
    std::unique_ptr<TForm4> editor;
    std::unique_ptr<TForm6> notice;
    std::unique_ptr<TForm8> guide;
    QString editorTitle;
    QStringList editorFields;
};

TEST_F(GuideWindowTest, ListsAGuideFileWithTheCurrentAndNextFirst) {
    load();
    EXPECT_TRUE(guide->isVisible());
    EXPECT_FALSE(guide->ProgressBar1->isVisible());
    EXPECT_EQ(guide->Label2->text(), u("番組 4 件（2 チャンネル）"));
    QStringList titles;
    for (int row = 0; row < guide->model().rowCount(); ++row)
        titles << (guide->model().entryAt(row)
                       ? guide->model().entryAt(row)->title
                       : u("[") + guide->model().index(row, 0).data().toString() + u("]"));
    // Titles in brackets are heading rows, without an entry of their own. Four programmes under
    // three headings make the seven rows.
    EXPECT_EQ(titles, (QStringList{u("[放送中と次の番組]"), u("ニュース７"), u("ねほりんぱほりん"),
                                   u("[1月4日（月）]"), u("クローズアップ現代～まちの図書館～"),
                                   u("[1月5日（火）]"), u("基礎英語")}));
    EXPECT_EQ(guide->TableView1->columnSpan(0, 0), GuideModel::Columns);
    // Typing filters at once (an input method delivers the text as a whole); Enter picks the
    // first programme found.
    QTest::keyClicks(guide->Edit2, QStringLiteral("nhk"));
    // Small ASCII letters find the full-width capitals of the channel names, so all four
    // programmes stay, and with them their three headings.
    EXPECT_EQ(guide->model().programmeCount(), 4);
    EXPECT_EQ(guide->model().rowCount(), 7); // both channels are ＮＨＫ…
    // Half-width katakana, with the voiced mark as a character of its own, finds the full-width
    // クローズ. One programme and its heading are left.
    guide->Edit2->setText(QStringLiteral("ｸﾛｰｽﾞ"));
    EXPECT_EQ(guide->model().rowCount(), 2);
    // The filter compares spelling, not reading: キソ does not find 基礎. A heading without programmes
    // goes as well, so no row is left at all.
    guide->Edit2->setText(u("キソ"));
    EXPECT_EQ(guide->model().rowCount(), 0);
    guide->Edit2->setText(u("基礎"));
    ASSERT_EQ(guide->model().rowCount(), 2);
    okInEditor();
    QTest::keyClick(guide->Edit2, Qt::Key_Return);
    // 5 January 2027 is a Tuesday. Lists are numbered from Sunday as 1, so the programme goes to
    // list 3, whose first row is still free.
    EXPECT_EQ(editorTitle, u("火曜日の1行目を編集"));
    EXPECT_EQ(rowOf(3, 1),
              (QStringList{u("AM"), u("0"), u("30"), u("基礎英語"), u("ＮＨＫＥテ")})); // 10 bytes
    // Closing lets the guide go.
    guide->Button5->click();
    EXPECT_EQ(guide->model().programmeCount(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u"\n").toStdString();
}

// One way to pick the same programme: the entry of ComboBox1 chosen, the list it must lead to, and
// the cells expected there in the column order of that list.
struct PickCase {
    const char* name;
    int choice;
    ListNo list;
    QStringList row;
};

TEST_F(GuideWindowTest, APickFillsTheFirstFreeRowOfTheListChosenAndTheEditorSavesIt) {
    // "weekday" leads to list 2 because the programme is on a Monday. The special list puts the
    // day of the month, 4, before the time, and the everyday list puts the first and last weekday
    // there.
    const PickCase cases[] = {
        {"weekday", 0, 2, {u("PM"), u("7"), u("00"), u("ニュース７"), u("ＮＨＫ総合")}},
        {"special", 1, SpecialList, {u("4"), u("PM"), u("7"), u("00"), u("ニュース７"), u("ＮＨＫ総合")}},
        {"everyday",
         2,
         EverydayList,
         {u("月"), u("金"), u("PM"), u("7"), u("00"), u("ニュース７"), u("ＮＨＫ総合")}},
    };
    load();
    fill(2, 2); // Monday's rows 1 and 2 are taken
    fill(SpecialList, 2);
    fill(EverydayList, 2);
    // take() gives the replacements since the last call, so each turn of the loop expects 1 and
    // not a growing sum.
    ReplacementCount replacements(fs.iniPath);
    for (const PickCase& c : cases) {
        guide->ComboBox1->setCurrentIndex(c.choice);
        select("ニュース７");
        okInEditor();
        QTest::mouseClick(guide->Button4, Qt::LeftButton);
        EXPECT_EQ(replacements.take(), 1) << c.name << ": the editor's position goes with the rows";
        EXPECT_EQ(rowOf(c.list, 3), c.row) << c.name;
        // Only the five boxes that all lists share are kept by okInEditor(), hence the same texts
        // for the three cases.
        EXPECT_EQ(editorFields, (QStringList{u("PM"), u("7"), u("00"), u("ニュース７"), u("ＮＨＫ総合")}))
            << c.name;
        // Tabs count from 0 and lists from 1: Monday's list 2 is on tab 1.
        EXPECT_EQ(main->PageControl1 ? main->PageControl1->currentIndex() : c.list - 1, c.list - 1) << c.name;
        // Saved as an edit in the grid is.
        EXPECT_TRUE(Cp932::decodeLossy(fs.readIni()).contains(u("3-ti=ニュース７"))) << c.name;
    }
    // The label tells of the last pick only, so this depends on the everyday case being the last
    // in the table.
    EXPECT_EQ(guide->Label2->text(), u("毎日の3行目に登録しました。"));
    // The settings file keeps no address for who never gave one.
    EXPECT_FALSE(fs.readIni().contains("GuideUrl"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u"\n").toStdString();
}

TEST_F(GuideWindowTest, AFullListOrARowAlreadyThereIsSaidAndChangesNothing) {
    load();
    // All the rows are taken, up to the tenth, so that the search for a free one finds nothing.
    fill(2, DataRows);
    const QByteArray before = fs.readIni();
    select("ニュース７");
    okInEditor(); // must not be needed
    QTest::mouseClick(guide->Button4, Qt::LeftButton);
    // Lets the timer of okInEditor() run out here, where no editor is open. Left pending, it could
    // fire later and press OK in the editor of the next pick.
    QApplication::processEvents();
    ASSERT_EQ(fs.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fs.dialogs.boxes[0].text,
              u("月曜日のリストは一杯です。\n空いた行がないので、番組を追加できません。"));
    EXPECT_EQ(fs.dialogs.boxes[0].icon, Dialogs::Icon::None);
    EXPECT_TRUE(editorTitle.isEmpty());
    // fill() sets four cells only, so the empty fifth one shows that no channel was written over
    // the last row.
    EXPECT_EQ(rowOf(2, 10), (QStringList{u("AM"), u("1"), u("00"), u("x"), QString()}));

    // The same programme twice: the second pick finds its row.
    guide->ComboBox1->setCurrentIndex(1);
    select("ニュース７");
    okInEditor();
    QTest::mouseClick(guide->Button4, Qt::LeftButton);
    ASSERT_EQ(rowOf(SpecialList, 1)[4], u("ニュース７"));
    const QByteArray once = fs.readIni();
    // No OK is queued this time: the pick has to be refused before the editor opens, as nothing
    // here would close it.
    select("ニュース７");
    QTest::mouseClick(guide->Button4, Qt::LeftButton);
    ASSERT_EQ(fs.dialogs.boxes.size(), 2u);
    EXPECT_EQ(fs.dialogs.boxes[1].text, u("この番組は特別番組のリストの1行目に登録済みです。"));
    EXPECT_EQ(rowOf(SpecialList, 2)[4], QString());
    EXPECT_EQ(fs.readIni(), once);
    // The first pick did change the file, so the comparison above is not between two files that
    // were never written.
    EXPECT_NE(before, once);
}

TEST_F(GuideWindowTest, TheGridRowsMenuFillsThatRow) {
    // The row given here outranks the date of the programme. The box for choosing a list is hidden
    // then, since there is nothing left to choose.
    guide->openForRow(3, 5); // Tuesday's row 5, for a Monday programme
    load();
    EXPECT_EQ(guide->Label4->text(), u("追加先: 火曜日の5行目"));
    EXPECT_FALSE(guide->ComboBox1->isVisible());
    select("クローズアップ現代～まちの図書館～");
    okInEditor();
    QTest::mouseClick(guide->Button4, Qt::LeftButton);
    EXPECT_EQ(editorTitle, u("火曜日の5行目を編集"));
    EXPECT_EQ(rowOf(3, 5), (QStringList{u("PM"), u("7"), u("30"), u("クローズアップ現代～まちの図書館～"),
                                        u("ＮＨＫ総合")}));
}

TEST_F(GuideWindowTest, CtrlGInTheRowEditorFillsItsBoxes) {
    // The editor is run directly here and not by a click in a grid, so the test itself has to say
    // which row it edits.
    editor->ListNo = SpecialList;
    editor->RowNo = 2;
    QByteArray boxes;
    bool pickedInGuide = false;
    // In the guide window's own loop, over the editor.
    const auto pick = [&] {
        ASSERT_TRUE(guide->isVisible());
        EXPECT_TRUE(guide->isModal());
        guide->openFile(WeekFile); // refused: the window belongs to the editor now
        EXPECT_FALSE(guide->loader().busy());
        // Goes to the loader directly, past the refusal just checked, because the pick below needs
        // a list.
        guide->loader().loadFile(WeekFile);
        ASSERT_TRUE(QTest::qWaitFor([&] { return guide->model().programmeCount() > 0; }, 10000));
        select("ねほりんぱほりん");
        QTest::keyClick(guide->TableView1, Qt::Key_Return);
        pickedInGuide = true;
    };
    QTimer::singleShot(0, [&] {
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        // Queued before the key is sent: Ctrl+G opens the guide in a loop of its own, and the key
        // click returns only when that has ended. By then the picked programme is in the boxes.
        QTimer::singleShot(0, pick);
        QTest::keyClick(editor->Edit1, Qt::Key_G, Qt::ControlModifier);
        if (guide->isVisible())
            guide->reject(); // a failed pick must not leave the test waiting
        // Read before the cancel below, which ends exec(). Going through CP932 shows the texts as
        // the schedule could hold them.
        boxes =
            Cp932::encodeLossy(QStringList{editor->ComboBox4->currentText(), editor->ComboBox1->currentText(),
                                           editor->ComboBox2->currentText(), editor->ComboBox3->currentText(),
                                           editor->Edit1->text(), editor->Edit2->text()}
                                   .join(QLatin1Char('|')));
        QTest::mouseClick(editor->Button2, Qt::LeftButton);
    });
    editor->exec();
    EXPECT_TRUE(pickedInGuide);
    // The clock stands on the 4th, but the programme starts at 00:05, so the day box gets 5, the
    // date of the start.
    EXPECT_EQ(Cp932::decodeLossy(boxes), u("5|AM|0|05|ねほりんぱほりん|ＮＨＫＥテ"));
    EXPECT_FALSE(guide->isVisible());
    EXPECT_FALSE(guide->isModal());
}

TEST_F(GuideWindowTest, BadFilesAreToldInTheWindowAndTheListStays) {
    TempDir dir;
    const QString bad = dir.file(QStringLiteral("bad.xml"));
    TempDir::writeBytes(bad, "<html><body>no guide</body></html>");
    load();
    // A good guide is loaded first, so that a failed load has a list it could lose.
    const int listed = guide->model().rowCount();
    const QByteArray ini = fs.readIni();
    load(bad);
    EXPECT_EQ(guide->Label2->text(), u("XMLTV の番組表ではありません（最初の要素が <html> です）。"));
    EXPECT_EQ(guide->model().rowCount(), listed);
    load(dir.file(QStringLiteral("missing.xml.gz")));
    EXPECT_TRUE(guide->Label2->text().contains(u("を開けません")));
    EXPECT_EQ(fs.readIni(), ini);
    EXPECT_TRUE(fs.dialogs.boxes.empty());
}

TEST_F(GuideWindowTest, TheAddressIsCheckedAndRememberedOnceUsed) {
    guide->openForFreeRow();
    for (const char* address : {"ftp://127.0.0.1/guide.xml", "file:///srv/guide.xml", "番組表"}) {
        guide->Edit1->setText(u(address));
        guide->Button1->click();
        EXPECT_EQ(guide->Label2->text(), u("番組表のアドレスは http:// か https:// で始めてください。"))
            << address;
    }
    EXPECT_FALSE(fs.readIni().contains("GuideUrl"));
    // Port 9 on the loopback: nothing listens there.
    guide->loader().setTimeoutMs(3000);
    guide->Edit1->setText(QStringLiteral("http://127.0.0.1:9/api/iptv/xmltv"));
    guide->Button1->click();
    // Checked before the wait below: the address is saved as the request starts, whether or not an
    // answer ever comes.
    EXPECT_TRUE(fs.readIni().contains("GuideUrl=http://127.0.0.1:9/api/iptv/xmltv"));
    // The loader gives up after 3 seconds at the latest, well within these 10, so the wait ends
    // even where the connection is not refused at once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !guide->loader().busy(); }, 10000));
    EXPECT_TRUE(guide->Label2->text().startsWith(u("番組表を受け取れません")))
        << guide->Label2->text().toStdString();
    // Shown again, it reads from the address at once.
    guide->hide();
    guide->openForFreeRow();
    EXPECT_EQ(guide->Edit1->text(), QStringLiteral("http://127.0.0.1:9/api/iptv/xmltv"));
    // No event loop has run since the window was opened, so it was the opening itself that started
    // the load. At the first opening above there was no address to read from.
    EXPECT_TRUE(guide->loader().busy());
    guide->Button3->click(); // cancel
    EXPECT_FALSE(guide->loader().busy());
    EXPECT_EQ(guide->Label2->text(), u("読み込みを中止しました。"));
}

TEST_F(GuideWindowTest, TheMainWindowsWaysInOpenIt) {
    forms.make = [](FormId) {}; // the record has every window the test made
    main->show();
    // The grid row's menu: for that row.
    StringGrid* tuesday = main->grid(3);
    main->PageControl1->setCurrentIndex(2);
    QString offered;
    // The menu runs its own loop inside sendEvent(), so its answer has to be queued first. The
    // menu's first entry is noted and then chosen with Return.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        offered = menu->actions().value(0)->text();
        menu->setActiveAction(menu->actions().value(0));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // Row 0 of the model holds the column captions, so model row 5 is the list's row 5, without
    // any shift.
    const QPoint at = tuesday->visualRect(tuesday->model()->index(5, 3)).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tuesday->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tuesday->viewport(), &menuEvent);
    EXPECT_EQ(offered, u("番組表から追加(&G)..."));
    ASSERT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->Label4->text(), u("追加先: 火曜日の5行目"));
    guide->hide();
    // The toolbar button, after the others: for the first free row of the list chosen.
    ASSERT_NE(main->BitBtn8, nullptr);
    EXPECT_EQ(main->BitBtn8->toolTip(), u("番組表から追加 （[Ctrl]+[G]キーでも表示）"));
    EXPECT_EQ(main->BitBtn8->focusPolicy(), Qt::ClickFocus); // the Tab order stays as it was
    main->BitBtn8->click();
    EXPECT_TRUE(guide->isVisible());
    // The row's menu had hidden this box; opening for a free row has to bring it back, with the
    // label's first text.
    EXPECT_TRUE(guide->ComboBox1->isVisibleTo(guide.get()));
    EXPECT_EQ(guide->Label4->text(), u("追加先(&L):"));
    guide->hide();
    // Ctrl+G, the button's key.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(guide->isVisible());
    guide->hide();
}

TEST_F(GuideWindowTest, AFileDroppedOnTheMainWindowOpensInTheGuide) {
    forms.make = [](FormId) {}; // the record has every window the test made
    main->show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(WeekFile)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main.get(), &drop);
    EXPECT_TRUE(guide->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return guide->model().programmeCount() == 4; }, 10000));

    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(QStringLiteral(TIVOKET_TEST_DATA "/guide/notes.txt"))});
    QDragEnterEvent other(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand, so that only the window's own handler could turn it into an accepted
    // drag.
    other.setAccepted(false);
    QApplication::sendEvent(main.get(), &other);
    EXPECT_FALSE(other.isAccepted());
}

} // namespace
