// The program icon of the window and the notification area: a picture drawn at each size
// they ask for, twice that size on a screen scaled by 2 included, never a blown-up smaller one.
#include "ui/MainWindow.h"

#include <QIcon>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

TEST(ProgramIcon, HasAPictureOfItsOwnAtEachSizeAndScale) {
    const QIcon icon = TForm1::programIcon();
    ASSERT_FALSE(icon.isNull());
    // 16 and 32: window icons; 22 and 24: notification areas; 48 and 64: task switchers.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        for (const int scale : {1, 2}) {
            const QSize devicePixels(size * scale, size * scale);
            // An icon that held only smaller pictures would report a smaller size here.
            EXPECT_EQ(icon.actualSize(devicePixels), devicePixels) << size << " x" << scale;
            const QPixmap pixmap = icon.pixmap(QSize(size, size), scale);
            EXPECT_EQ(pixmap.size(), devicePixels) << size << " x" << scale;
            EXPECT_EQ(pixmap.devicePixelRatio(), scale) << size << " x" << scale;
        }
    }
}

} // namespace
