// The program's own pictures, read as PNG by the built-in reader: a picture opened by file
// name alone makes Qt load every image-format plugin of the system to ask which one reads
// it, which costs start-up time and memory for pictures that are all PNG.
#pragma once

#include <QPixmap>
#include <QString>

// A PNG file or resource; a null pixmap when it cannot be read.
QPixmap pngPicture(const QString& path);
