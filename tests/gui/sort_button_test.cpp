// The main window's sort button: the question for the active tab, No changing nothing,
// Yes sorting that one list and saving.
#include "TestText.h"
#include "WindowTest.h"

#include "widgets/ErrorDisplay.h"
#include "windows/MainWindow.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Sunday and Monday each with a PM row before an AM row.
const QByteArray Unsorted =
    "[SUN]\r\n1-ap=PM\r\n1-hh=1\r\n1-mm=00\r\n1-ti=" + sjis("夜") +
    "\r\n2-ap=AM\r\n2-hh=9\r\n2-mm=5\r\n2-ti=" + sjis("朝") +
    "\r\n2-ch=NHK\r\n"
    "[MON]\r\n1-ap=PM\r\n1-hh=2\r\n1-mm=00\r\n1-ti=b\r\n2-ap=AM\r\n2-hh=1\r\n2-mm=00\r\n2-ti=a\r\n";

// Every test begins from the same Unsorted settings text and a newly made main window, so one
// test's sorting or saving never reaches the next.
class SortButtonTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Written before the window is made, because the tests later look for these rows in its
        // schedule and nothing else loads them.
        fs.writeIni(Unsorted);
        main = makeForm<TForm1>();
    }

    void clickSort(ListNo list) {
        // Lists count from 1 and tabs from 0, so list 1, Sunday, is tab 0.
        main->PageControl1->setCurrentIndex(list - 1);
        QTest::mouseClick(main->BitBtn1, Qt::LeftButton);
    }
    // Row 0 is the header and data starts at row 1. Column 0 holds the AM/PM word, 2 the minute, 3
    // the title and 4 the channel.
    QByteArray cell(ListNo list, int row, int column) {
        return main->schedule().list(list).cell(row, column);
    }

    std::unique_ptr<TForm1> main;
};

TEST_F(SortButtonTest, AsksForTheActiveTabAndNoChangesNothing) {
    const char* const questions[] = {
        "日曜日の番組を時間順に並べ替えますか？", "月曜日の番組を時間順に並べ替えますか？",
        "火曜日の番組を時間順に並べ替えますか？", "水曜日の番組を時間順に並べ替えますか？",
        "木曜日の番組を時間順に並べ替えますか？", "金曜日の番組を時間順に並べ替えますか？",
        "土曜日の番組を時間順に並べ替えますか？", "特別番組を日付・時間順に並べ替えますか？",
        "毎日の番組を時間順に並べ替えますか？"};
    for (ListNo n = FirstList; n <= LastList; ++n) {
        // Emptied on every pass so that the count of one below belongs to this list alone;
        // otherwise it would grow with n.
        fs.dialogs.boxes.clear();
        fs.dialogs.answers = {Dialogs::No};
        clickSort(n);
        ASSERT_EQ(fs.dialogs.boxes.size(), 1u) << n;
        EXPECT_EQ(fs.dialogs.boxes[0].text, QString::fromUtf8(questions[n - 1])) << n;
        EXPECT_EQ(fs.dialogs.boxes[0].icon, Dialogs::Icon::Question);
        EXPECT_EQ(fs.dialogs.boxes[0].buttons, Dialogs::Buttons::YesNo);
    }
    // Compared byte for byte, so even a save that only rewrote the same rows in another layout
    // would show.
    EXPECT_EQ(fs.readIni(), Unsorted) << "No writes nothing";
    EXPECT_EQ(cell(1, 1, 0), QByteArray("PM"));
    EXPECT_EQ(cell(2, 1, 0), QByteArray("PM"));
}

TEST_F(SortButtonTest, YesSortsTheActiveListOnlyAndSaves) {
    fs.dialogs.answers = {Dialogs::Yes};
    clickSort(1);

    // 9:05 AM was row 2 and comes before 1:00 PM, so it is now row 1. Its minute stays "5" and is
    // not padded to "05".
    EXPECT_EQ(cell(1, 1, 0), QByteArray("AM"));
    EXPECT_EQ(cell(1, 1, 2), QByteArray("5")) << "cells keep their text";
    EXPECT_EQ(cell(1, 1, 3), sjis("朝"));
    EXPECT_EQ(cell(1, 1, 4), QByteArray("NHK"));
    EXPECT_EQ(cell(1, 2, 3), sjis("夜"));
    EXPECT_EQ(cell(1, 2, 4), QByteArray()) << "the channel moved with its row";
    EXPECT_EQ(cell(1, 0, 3), sjis("番組タイトル")) << "header row stays";
    EXPECT_EQ(cell(2, 1, 0), QByteArray("PM")) << "other lists untouched";

    const SettingsFile& saved = *fs.settingsFile;
    EXPECT_EQ(saved.readString("SUN", "1-ap"), QByteArray("AM"));
    EXPECT_EQ(saved.readString("SUN", "1-mm"), QByteArray("5"));
    EXPECT_EQ(saved.readString("SUN", "1-ch"), QByteArray("NHK"));
    EXPECT_EQ(saved.readString("SUN", "2-ti"), sjis("夜"));
    // The default tells an absent key from an empty one: getting an empty text back means that
    // 2-ch was written, with no value.
    EXPECT_EQ(saved.readString("SUN", "2-ch", "<missing>"), QByteArray());
    EXPECT_EQ(saved.readString("MON", "1-ap"), QByteArray("PM"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SortButtonTest, FailedSaveKeepsTheListSortedAndShowsTheError) {
    // Asserted, since without refused writes the rest would test an ordinary save.
    ASSERT_TRUE(fs.refuseWrites());
    fs.dialogs.answers = {Dialogs::Yes};
    clickSort(2);

    // "a" at 1:00 AM has moved above "b" at 2:00 PM, so a failed save does not undo the sort in
    // memory.
    EXPECT_EQ(cell(2, 1, 3), QByteArray("a"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("%1 に書き込めません").arg(fs.iniPath));
}

} // namespace
