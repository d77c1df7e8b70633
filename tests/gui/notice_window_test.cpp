// The notice window: its look, its text and its two-second countdown from the latest notice.
#include "Fakes.h"

#include "windows/NoticeWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class NoticeTest : public testing::Test {
protected:
    FakeServices fs;
    Forms forms;
    TForm6 notice{forms, fs.services};
};

TEST_F(NoticeTest, CreatedHiddenWithItsTimerStopped) {
    EXPECT_FALSE(notice.isVisible());
    EXPECT_FALSE(notice.Timer1->isActive());
    EXPECT_EQ(notice.Timer1->interval(), 0);
    EXPECT_EQ(notice.Timer1->timerType(), Qt::PreciseTimer); // a coarse one may end 5 % early
    EXPECT_TRUE(notice.Panel1->text().isEmpty());
    EXPECT_EQ(notice.size(), QSize(337, 74));
    const Qt::WindowFlags flags = notice.windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(notice.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(notice.Panel1->font().pixelSize(), 19);
    EXPECT_EQ(notice.Panel1->alignment(), Qt::AlignCenter);
}

TEST_F(NoticeTest, ShowsTheLineCentredForTwoSeconds) {
    notice.ShowNotice(QStringLiteral("編集データを登録しました。"));
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.Panel1->text(), QStringLiteral("編集データを登録しました。"));
    EXPECT_EQ(notice.frameGeometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    EXPECT_TRUE(notice.Timer1->isActive());
    EXPECT_EQ(notice.Timer1->interval(), 2000);

    notice.Timer1Timer();
    EXPECT_FALSE(notice.isVisible());
    EXPECT_FALSE(notice.Timer1->isActive());
}

TEST_F(NoticeTest, SecondNoticeReplacesTheTextAndRestartsTheCountdown) {
    notice.ShowNotice(QStringLiteral("編集データを登録しました。"));
    notice.Timer1->start(100); // as if the first notice had nearly run its time
    notice.ShowNotice(QStringLiteral("編集をキャンセルしました。"));
    EXPECT_EQ(notice.Panel1->text(), QStringLiteral("編集をキャンセルしました。"));
    EXPECT_TRUE(notice.isVisible());
    EXPECT_TRUE(notice.Timer1->isActive());
    EXPECT_EQ(notice.Timer1->interval(), 2000);
    EXPECT_GT(notice.Timer1->remainingTime(), 1000); // a full countdown from this notice

    notice.Timer1Timer(); // hidden; the next notice shows it again
    notice.ShowNotice(QStringLiteral("編集データを登録しました。"));
    EXPECT_TRUE(notice.isVisible());
}

} // namespace
