// The look every window shares: the forms' font, plain palette colours, and the rules that keep
// a fixed colour readable under any colour scheme.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

// The contrast ratio of two colours as the web's accessibility guidelines define it: from their
// relative luminance, 1 for the same colour up to 21 for black on white.
inline double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The least contrast at which the forms' texts stay readable (the guidelines' figure for large
// text; the fixed red on yellow of the reminder windows reaches 3.7), and the one that a text
// colour chosen here must reach.
inline constexpr double MinContrast = 3.0;
inline constexpr double TextContrast = 4.5;

// The first candidate that reads well on background; else black or white, whichever reads better.
inline QColor readableOn(const QColor& background, std::initializer_list<QColor> candidates) {
    for (const QColor& c : candidates) {
        if (contrastRatio(c, background) >= TextContrast)
            return c;
    }
    return contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background) ? QColor(Qt::black)
                                                                                        : QColor(Qt::white);
}

// For a panel whose texts have fixed colours over the system's window colour: when the colour
// scheme's background does not contrast with each of them (a dark scheme), the panel gets a white
// face with black text of its own, so the fixed colours and the panel's other texts stay readable.
// Under a light scheme nothing changes.
inline void keepFixedTextsReadable(QWidget* panel, std::initializer_list<QColor> fixedTexts) {
    const QColor background = panel->palette().color(QPalette::Window);
    for (const QColor& text : fixedTexts) {
        if (contrastRatio(text, background) < MinContrast) {
            setBackground(panel, Qt::white);
            setColour(panel, QPalette::WindowText, Qt::black);
            return;
        }
    }
}
