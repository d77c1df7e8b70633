// The rounded shape and magenta outline of the reminder popup and the watch-method chooser,
// and the pictures those windows show.
#pragma once

#include <QAccessible>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace RoundedWindow {

// A rectangle over the whole size with rounded corners, the corner ellipse 100 × 100.
QRegion roundedRegion(const QSize& size);

// The band along the inside of a convex shape, 2 pixels wide and 2 pixels high.
QRegion outlineOf(const QRegion& shape);

// Cuts the window to roundedRegion(its size); call once its size is fixed.
void applyRounded(QWidget& window);

// Paints outlineOf(the window's mask) in magenta, over the window's face when it is a transparent
// one; call from the window's paintEvent.
void paintOutline(QWidget& window);

// The resource of a picture of the reminder windows by its file name, such as "monitor.png".
QString picturePath(const QString& name);
// The label shows that picture from its window's first showing on; until then nothing is decoded.
void setPictureWhenShown(QLabel* label, const QString& name);

// What the popup and the chooser share: a yellow, frameless, stay-on-top 410 × 170 tool
// window in the forms' font that never counts towards ending the program.
void setUpReminderWindow(QWidget& window, const char* objectName, int helpContext);

// How assistive technology sees the window: its role (the popup an alert, the chooser a
// dialog) instead of a plain pane, named "Tivoket", its text in the description.
void exposeAs(QWidget& window, QAccessible::Role role, const QString& description);

// A push button of the reminder windows at its place.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry);

} // namespace RoundedWindow
