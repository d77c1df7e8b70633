// The look every window shares: the forms' font, plain palette colours, and the rules that keep
// a fixed colour readable under any colour scheme.
#pragma once

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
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

// The forms' small combo boxes (23 pixels high, two characters wide) are drawn by Fusion
// whatever the desktop's style: a desktop style may want more room for its margins and arrow
// than such a box has, and then draws its text clipped away or not at all (Adwaita draws the
// editor's boxes empty). Fusion follows the colour scheme, so the box still matches it. Call it
// before the box's size is taken from its size hint.
// One Fusion style for the widgets that are drawn plainly (below), whatever the desktop's style.
inline QStyle* plainStyle() {
    static QPointer<QStyle> fusion;
    if (!fusion) {
        fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        if (fusion)
            fusion->setParent(qApp);
    }
    return fusion;
}

inline void drawSmallBoxPlainly(QComboBox* box) {
    QStyle* fusion = plainStyle();
    if (!fusion)
        return;
    box->setStyle(fusion);
    if (QLineEdit* edit = box->lineEdit()) {
        edit->setStyle(fusion);
        edit->setTextMargins(0, 0, 0, 0); // what a desktop style set on it when it was made
    }
}

// For picture buttons whose pictures have fixed dark colours (navy): when the colour scheme's
// button face does not contrast with them (a dark scheme), the buttons get a light face of
// their own, drawn plainly, since a desktop style may paint its own dark face over the palette
// (Adwaita-Dark does). Under a light scheme nothing changes.
inline void keepPicturesReadable(std::initializer_list<QWidget*> buttons, const QColor& darkest) {
    for (QWidget* button : buttons) {
        if (contrastRatio(darkest, button->palette().color(QPalette::Button)) >= MinContrast)
            continue;
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, QColor(224, 224, 224));
        palette.setColor(QPalette::Window, QColor(224, 224, 224));
        palette.setColor(QPalette::ButtonText, Qt::black);
        button->setPalette(palette);
        if (QStyle* fusion = plainStyle())
            button->setStyle(fusion);
    }
}
