// The program's own pictures, read as PNG by the built-in reader: a picture opened by file
// name alone makes Qt load every image-format plugin of the system to ask which one reads
// it, which costs start-up time and memory for pictures that are all PNG.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;

// A PNG file or resource; a null pixmap when it cannot be read.
QPixmap pngPicture(const QString& path);

// One picture of an icon, drawn for one size and mode: a whole PNG file, or a part of it
// (one picture of a strip).
struct SizedPng {
    QSize size;
    QString path;
    QIcon::Mode mode = QIcon::Normal;
    QRect part = {}; // empty: the whole file
};

// An icon over PNG pictures drawn for their sizes. It answers for sizes from the list alone
// and decodes a picture only for the pixmap asked for, keeping none: an icon that only sits
// in the notification area holds one small picture at a time instead of every size, and the
// buttons of a window that is never opened decode nothing. It picks, scales and greys
// pictures as an icon of the same pixmaps would.
QIcon pngSizesIcon(const QList<SizedPng>& pictures);

// Gives the label the PNG picture when the label is first shown (with its window): a window
// made at start-up and never opened never decodes it.
void setPictureWhenShown(QLabel* label, const QString& path);
