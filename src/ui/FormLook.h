// The look every window shares: the forms' font and plain palette colours.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

// The forms' font in pixels, not scaled with the screen's resolution; mapped to the
// installed Japanese font by a substitution at start-up.
inline QFont formFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

inline void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// A window or panel filled with one background colour.
inline void setBackground(QWidget* widget, const QColor& colour) {
    setColour(widget, QPalette::Window, colour);
    widget->setAutoFillBackground(true);
}
