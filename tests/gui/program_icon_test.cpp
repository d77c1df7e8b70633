// The program icon of the window and the notification area: a picture drawn at each size
// they ask for, twice that size on a screen scaled by 2 included, never a blown-up smaller one;
// and the PNG icon under it, which reads its pictures only when one is drawn.
#include "TempDir.h"
#include "ui/MainWindow.h"
#include "ui/Picture.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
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

QImage painted(const QIcon& icon, int size, QIcon::Mode mode) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect(), Qt::AlignCenter, mode);
    return image;
}

// What the window manager and the notification area get is what an icon holding every
// picture decoded gives: the same picture chosen, scaled and greyed, for every size asked.
TEST(ProgramIcon, DrawsAsAnIconOfAllItsPicturesDecoded) {
    const QIcon icon = TForm1::programIcon();
    QIcon decoded;
    QList<QSize> sizes;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        decoded.addPixmap(pngPicture(QStringLiteral(":/shell/tivoket-%1.png").arg(size)));
        sizes.push_back(QSize(size, size));
    }
    EXPECT_EQ(icon.availableSizes(), sizes);
    EXPECT_EQ(icon.availableSizes(), decoded.availableSizes());
    for (const int size : {8, 16, 20, 22, 23, 30, 40, 64, 100, 300}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            const QSize s(size, size);
            EXPECT_EQ(icon.actualSize(s, mode), decoded.actualSize(s, mode)) << size << " mode " << mode;
            const QImage got = icon.pixmap(s, mode).toImage();
            ASSERT_FALSE(got.isNull()) << size << " mode " << mode;
            EXPECT_EQ(got, decoded.pixmap(s, mode).toImage()) << size << " mode " << mode;
            EXPECT_EQ(painted(icon, size, mode), painted(decoded, size, mode)) << size << " mode " << mode;
        }
    }
}

TEST(PngSizesIcon, ReadsItsPictureAtEachDrawingAndKeepsNone) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("eight.png"));
    const QIcon icon = pngSizesIcon({{QSize(8, 8), path}});
    // Its sizes come from the list: the file is not there yet.
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(8, 8)});
    EXPECT_EQ(icon.actualSize(QSize(16, 16)), QSize(8, 8));
    EXPECT_TRUE(icon.pixmap(8).isNull());

    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path, "png"));
    EXPECT_EQ(icon.pixmap(8).toImage().pixelColor(3, 3), QColor(Qt::red));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(icon.pixmap(8).isNull());
    EXPECT_TRUE(pngSizesIcon({}).isNull());
}

} // namespace
