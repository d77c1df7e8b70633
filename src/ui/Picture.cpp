// PNG pictures without the image-format plugins.
#include "ui/Picture.h"

#include <QImage>
#include <QImageReader>

QPixmap pngPicture(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
