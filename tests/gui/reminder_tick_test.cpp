// The reminder engine's wake-ups: due rows of the main window's schedule reach the real popup.
#include "ProgramParts.h"
#include "TestText.h"
#include "WindowTest.h"

#include "windows/MainWindow.h"
#include "windows/ReminderPopup.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gives a time on 22 December 2026, which is a Tuesday. Weekday lists count from Sunday as 1, so
// rows for this date go into list 3; a change of date means moving those rows too.
QDateTime tuesday(int h, int m, int s) {
    return {QDate(2026, 12, 22), QTime(h, m, s)};
}

class ReminderTick : public ::testing::Test {
protected:
    void SetUp() override {
        // With min=10 a PM 8:00 row falls due at 19:50:00. The sound is still expected to play
        // with WavOnOff=0.
        fs.writeIni("[OPTION]\r\nmin=10\r\nWave=chime.wav\r\nWavOnOff=0\r\nStartUp=1\r\n");
        form1 = makeForm<TForm1>(forms, fs.services);
        form2 = makeForm<TForm2>(forms, fs.services);
        parts = std::make_unique<ProgramParts>(forms, fs, *form1);
    }
    void TearDown() override { form2->hide(); }

    // Fills a row of a list in the list's own column order.
    void row(ListNo list, int row, std::initializer_list<const char*> cells) {
        int column = 0;
        for (const char* text : cells)
            form1->schedule().list(list).setCell(row, column++, sjis(text));
    }
    // The wake timer goes off with the clock at `now`.
    void tickAt(const QDateTime& now) {
        // The clock moves before the timer fires, so whatever the wake-up runs already sees the
        // new time.
        fs.clock.set(now);
        fs.wake.fire();
    }

    // Members are destroyed in reverse order: parts goes before the windows it works with, and fs,
    // whose services they were given, goes last.
    FakeServices fs;
    Forms forms;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<ProgramParts> parts;
};

TEST_F(ReminderTick, ADueRowShowsThePopupWithItsTitleAndChannelOnce) {
    row(3, 1, {"PM", "8", "00", "ニュース", "８"});

    tickAt(tuesday(19, 49, 59));
    EXPECT_FALSE(form2->isVisible());

    tickAt(tuesday(19, 50, 0));
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(form2->Label1->text(), QStringLiteral("ニュースの時間ですぅ！"));
    EXPECT_EQ(form2->Label2->text(), QStringLiteral("８チャンに急ぐですぅ！"));

    EXPECT_EQ(fs.wake.at(), tuesday(19, 50, 1));
    tickAt(tuesday(19, 50, 1)); // due again: brought to the front, no second sound
    EXPECT_EQ(fs.sound.played, std::vector<QByteArray>{"chime.wav"});
    EXPECT_EQ(fs.wake.at(), tuesday(19, 51, 0));
}

TEST_F(ReminderTick, SeveralDueRowsGiveOnePopupOneSoundAndTheLastRowsLines) {
    row(3, 2, {"PM", "8", "00", "ドラマ", "4"});
    // A special row starts with the day of the month, here 22, and its empty channel must leave
    // the second line empty rather than showing the 4 of the other row.
    row(SpecialList, 5, {"22", "PM", "8", "0", "特番", ""});

    tickAt(tuesday(19, 50, 0));
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(form2->Label1->text(), QStringLiteral("特番の時間ですぅ！"));
    EXPECT_EQ(form2->Label2->text(), QString());
    EXPECT_EQ(fs.sound.played.size(), 1u);
}

TEST_F(ReminderTick, ATickThatSkippedTheDueSecondsStillAnnounces) {
    row(3, 1, {"PM", "8", "00", "ニュース", "8"});
    tickAt(tuesday(19, 49, 59));
    // No tick falls on 19:50:00 to 19:50:02, so a test for the exact due second alone would miss
    // this row.
    tickAt(tuesday(19, 50, 3));
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(form2->Label1->text(), QStringLiteral("ニュースの時間ですぅ！"));
}

} // namespace
