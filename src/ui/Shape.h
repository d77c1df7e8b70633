// The rounded shape and magenta outline of the reminder popup and the watch-method chooser,
// and the pictures those windows show.
#pragma once

#include <QPixmap>
#include <QRegion>
#include <QSize>

class QWidget;

namespace Shape {

// A rectangle over the whole size with rounded corners, the corner ellipse 100 × 100.
QRegion roundedRegion(const QSize& size);

// The band along the inside of a convex shape, 2 pixels wide and 2 pixels high.
QRegion outlineOf(const QRegion& shape);

// Cuts the window to roundedRegion(its size); call once its size is fixed.
void applyRounded(QWidget& window);

// Paints outlineOf(the window's mask) in magenta; call from the window's paintEvent.
void paintOutline(QWidget& window);

// A picture of the reminder windows by its file name, such as "girl-pointing.png".
QPixmap picture(const QString& name);

} // namespace Shape
