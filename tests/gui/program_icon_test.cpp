// The program icon of the window and the notification area: a picture drawn at each size
// they ask for, twice that size on a screen scaled by 2 included, never a blown-up smaller one;
// the buttons' pictures; and the PNG icon under them, which reads a picture only when it is drawn.
#include "TempDir.h"
#include "WindowTest.h"

#include "widgets/Picture.h"
#include "windows/MainWindow.h"
#include "windows/OptionsDialog.h"
#include "windows/WatchChooser.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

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

// The icon draws what an icon holding all its pictures decoded draws: the same picture
// chosen, cut, scaled and greyed, for every size and mode asked.
void expectDrawnAlike(const QIcon& icon, const QIcon& decoded, std::initializer_list<int> sizes) {
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        EXPECT_EQ(icon.availableSizes(mode), decoded.availableSizes(mode)) << "mode " << mode;
    for (const int size : sizes) {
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

TEST(ProgramIcon, DrawsAsAnIconOfAllItsPicturesDecoded) {
    QIcon decoded;
    QList<QSize> sizes;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        decoded.addPixmap(pngPicture(QStringLiteral(":/shell/tivoket-%1.png").arg(size)));
        sizes.push_back(QSize(size, size));
    }
    const QIcon icon = TForm1::programIcon();
    EXPECT_EQ(icon.availableSizes(), sizes);
    expectDrawnAlike(icon, decoded, {8, 16, 20, 22, 23, 30, 40, 64, 100, 300});
}

// The buttons' pictures: a normal and a greyed one, from two files or from the two halves of
// a strip; the About button has only a normal one.
QIcon decodedPair(const QString& normal, const QString& disabled) {
    QIcon icon;
    icon.addPixmap(pngPicture(normal), QIcon::Normal);
    icon.addPixmap(pngPicture(disabled), QIcon::Disabled);
    return icon;
}

QIcon decodedStrip(const QString& path) {
    const QPixmap strip = pngPicture(path);
    QIcon icon;
    icon.addPixmap(strip.copy(0, 0, 16, 16), QIcon::Normal);
    icon.addPixmap(strip.copy(16, 0, 16, 16), QIcon::Disabled);
    return icon;
}

class ButtonPictures : public WindowTest {};

TEST_F(ButtonPictures, DrawAsTheirPicturesDecoded) {
    const auto main = makeForm<TForm1>();
    const auto chooser = makeForm<TForm3>();
    const auto options = makeForm<TForm5>();
    const auto config = [](const char* name) {
        return decodedPair(QStringLiteral(":/config/%1.png").arg(QLatin1String(name)),
                           QStringLiteral(":/config/%1-disabled.png").arg(QLatin1String(name)));
    };
    const std::vector<std::tuple<const char*, QPushButton*, QIcon>> cases = {
        {"sort", main->BitBtn1, decodedStrip(QStringLiteral(":/shell/sort.png"))},
        {"options", main->BitBtn7, decodedStrip(QStringLiteral(":/shell/options.png"))},
        {"about", main->BitBtn6, QIcon(pngPicture(QStringLiteral(":/shell/about.png")))},
        {"help", main->BitBtn5, decodedStrip(QStringLiteral(":/shell/help.png"))},
        {"hide", main->BitBtn2, decodedStrip(QStringLiteral(":/shell/hide.png"))},
        {"exit", main->BitBtn3, decodedStrip(QStringLiteral(":/shell/exit.png"))},
        {"tuner", chooser->BitBtn1,
         decodedPair(QStringLiteral(":/reminder/monitor.png"),
                     QStringLiteral(":/reminder/monitor-disabled.png"))},
        {"ok", options->BitBtn1, config("ok")},
        {"cancel", options->BitBtn2, config("cancel")},
        {"listen", options->BitBtn5, config("listen")},
        {"browse wave", options->BitBtn4, config("browse-wave")},
        {"start", options->BitBtn6, config("start")},
        {"browse program", options->BitBtn3, config("browse-program")},
    };
    for (const auto& [name, button, decoded] : cases) {
        SCOPED_TRACE(name);
        expectDrawnAlike(button->icon(), decoded, {16, 12, 24});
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
