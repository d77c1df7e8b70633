// The windows under other colour schemes and widget styles: every text stays readable on what
// it is painted on, and the nine tab captions of the main window fit under every style.
#include "Fakes.h"

#include "platform/Cp932.h"
#include "widgets/StringGrid.h"
#include "windows/AboutBox.h"
#include "windows/MainWindow.h"
#include "windows/NoticeWindow.h"
#include "windows/OptionsDialog.h"
#include "windows/ReminderPopup.h"
#include "windows/RowEditor.h"
#include "windows/SnoozeDialog.h"
#include "windows/WatchChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

namespace {

// A palette with every role set, so that nothing of the platform's own scheme shows through.
QPalette scheme(QColor window, QColor text, QColor base, QColor highlight, QColor highlightedText) {
    QPalette p(window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, text);
    return p;
}

struct Case {
    const char* scheme;
    const char* style;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.scheme << '/' << c.style;
}

QPalette paletteOf(const char* name) {
    const QByteArray n(name);
    if (n == "light")
        return scheme(QColor(239, 239, 239), Qt::black, Qt::white, QColor(48, 140, 198), Qt::white);
    if (n == "dark") // like the "darker" schemes of desktop colour tools: light text, dark bases
        return scheme(QColor(53, 53, 53), Qt::white, QColor(42, 42, 42), QColor(42, 130, 218), Qt::white);
    // A high-contrast light scheme: black text on a yellow highlight, so the grids' cells are black.
    return scheme(Qt::white, Qt::black, Qt::white, QColor(255, 255, 0), Qt::black);
}

// The contrast ratio of the web's accessibility guidelines, 1 to 21.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        double sum = 0;
        const double weights[] = {0.2126, 0.7152, 0.0722};
        const double channels[] = {c.redF(), c.greenF(), c.blueF()};
        for (int i = 0; i < 3; ++i) {
            const double v = channels[i];
            sum += weights[i] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The guidelines' least contrast for large text: the fixed red on yellow of the reminder windows
// reaches 3.7. Texts whose colour the program chooses must reach the figure for body text.
constexpr double LargeText = 3.0;
constexpr double BodyText = 4.5;

// How well a text reads as painted: the most frequent colour of its region is the background, the
// pixel that differs most from it the ink; an invisible text leaves only the background.
double paintedContrast(const QImage& image, const QRect& region) {
    QHash<QRgb, int> counts;
    const QRect r = region & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(it.key()), QColor(background)));
    return best;
}

class LookTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        savedStyle = QApplication::style()->name();
        savedPalette = QApplication::palette();
        QStyle* style = QStyleFactory::create(QString::fromLatin1(GetParam().style));
        ASSERT_NE(style, nullptr) << "style " << GetParam().style << " is not installed";
        QApplication::setStyle(style);
        QApplication::setPalette(paletteOf(GetParam().scheme));
        fs.clock.set(QDateTime(QDate(2026, 12, 20), QTime(19, 49, 58))); // a Sunday: the red clock
    }
    void TearDown() override {
        QApplication::setStyle(savedStyle);
        QApplication::setPalette(savedPalette);
    }

    // Checks a text region of window, in the window's own coordinates.
    void check(QWidget* window, const QString& what, const QRect& region, double least = LargeText) {
        const QImage image = window->grab().toImage();
        const double contrast = paintedContrast(image, region);
        checked << what;
        if (contrast < least)
            failures << QStringLiteral("%1 (%2)").arg(what).arg(contrast, 0, 'f', 2);
    }
    // Every visible text label of window.
    void checkLabels(QWidget* window, const QString& prefix) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->isVisible())
                continue;
            const QRect inside = label->contentsRect().adjusted(1, 1, -1, -1);
            check(window, prefix + label->objectName(),
                  QRect(label->mapTo(window, inside.topLeft()), inside.size()));
        }
    }

    QString savedStyle;
    QPalette savedPalette;
    FakeServices fs;
    Forms forms;
    QStringList checked;
    QStringList failures;
};

TEST_P(LookTest, EveryTextContrastsWithWhatItIsPaintedOn) {
    TForm1 main(forms, fs.services);
    forms.Form1 = &main;
    main.show();

    // The clock in each of its colours.
    for (const QDate day : {QDate(2026, 12, 20), QDate(2026, 12, 26), QDate(2026, 12, 22)}) {
        fs.clock.set(QDateTime(day, QTime(9, 5)));
        main.Timer2Timer();
        checkLabels(&main, QStringLiteral("Form1/%1/").arg(day.dayOfWeek()));
    }
    // A data cell of the visible grid, and the nine tab captions.
    const ListNo shown = main.PageControl1->currentIndex() + 1;
    main.schedule().list(shown).setCell(1, 3, Cp932::fromUtf8Literal("ニュース"));
    StringGrid* grid = main.grid(shown);
    const QRect cell = grid->visualRect(grid->model()->index(1, 3)).adjusted(1, 1, -3, -3);
    check(&main, QStringLiteral("Form1/cell"),
          QRect(grid->viewport()->mapTo(&main, cell.topLeft()), cell.size()), BodyText);
    QTabBar* tabs = main.PageControl1->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        QStyleOptionTab option;
        option.initFrom(tabs);
        option.rect = tabs->tabRect(i);
        option.text = tabs->tabText(i);
        const QRect text = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
        check(&main, QStringLiteral("Form1/tab ") + tabs->tabText(i),
              QRect(tabs->mapTo(&main, text.topLeft()), text.size()));
    }

    TForm2 popup(forms, fs.services);
    popup.Show();
    popup.Label1->setText(QStringLiteral("ニュースの時間ですぅ！"));
    popup.Label2->setText(QStringLiteral("NHKチャンに急ぐですぅ！"));
    popup.Label1->adjustSize();
    popup.Label2->adjustSize();
    checkLabels(&popup, QStringLiteral("Form2/"));

    TForm3 chooser(forms, fs.services);
    chooser.Show();
    checkLabels(&chooser, QStringLiteral("Form3/"));

    TAboutBox about(forms, fs.services);
    about.show();
    checkLabels(&about, QStringLiteral("AboutBox/"));

    TForm4 editor(forms, fs.services);
    editor.ListNo = EverydayList; // every label
    editor.RowNo = 3;
    editor.show();
    checkLabels(&editor, QStringLiteral("Form4/"));
    editor.hide();

    TForm5 options(forms, fs.services);
    options.show();
    for (int page = 0; page < options.PageControl1->count(); ++page) {
        options.PageControl1->setCurrentIndex(page);
        checkLabels(&options, QStringLiteral("Form5/"));
    }

    TForm6 notice(forms, fs.services);
    notice.ShowNotice(QStringLiteral("編集データを登録しました。"));
    checkLabels(&notice, QStringLiteral("Form6/"));

    TForm7 snooze(forms, fs.services);
    snooze.show();
    checkLabels(&snooze, QStringLiteral("Form7/"));
    snooze.hide();

    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral(", ")).toStdString();
    // The fixed colours of every window were among what was measured.
    for (const char* name :
         {"Form1/7/Label39", "Form1/6/Label39", "Form1/2/Label39", "Form1/cell", "Form1/tab Everyday",
          "Form2/Label1", "Form3/Label1", "AboutBox/Version", "Form4/Label1", "Form4/Label8", "Form5/Label1",
          "Form5/Label2", "Form5/Label30", "Form6/Panel1", "Form7/Label3"})
        EXPECT_TRUE(checked.contains(QString::fromLatin1(name))) << name;
}

INSTANTIATE_TEST_SUITE_P(SchemesAndStyles, LookTest,
                         testing::Values(Case{"light", "Fusion"}, Case{"dark", "Fusion"},
                                         Case{"highContrast", "Fusion"}, Case{"light", "Windows"},
                                         Case{"dark", "Windows"}, Case{"highContrast", "Windows"}));

// A colour scheme of the desktop's colour tool qt6ct: its roles in QPalette's order.
std::optional<QPalette> qt6ctScheme(const char* name) {
    const QString path = QStringLiteral("/usr/share/qt6ct/colors/%1.conf").arg(QLatin1String(name));
    if (!QFile::exists(path))
        return std::nullopt;
    const QStringList colours = QSettings(path, QSettings::IniFormat)
                                    .value(QStringLiteral("ColorScheme/active_colors"))
                                    .toStringList();
    if (colours.size() < QPalette::NColorRoles - 1)
        return std::nullopt;
    QPalette p;
    for (int role = 0; role < colours.size() && role < QPalette::NColorRoles; ++role)
        p.setColor(static_cast<QPalette::ColorRole>(role), QColor(colours[role].trimmed()));
    return p;
}

struct BoxCase {
    const char* style;
    const char* scheme; // "light", "dark", "qt6ct" (its "darker" scheme) or "own" (the style's)
};
std::ostream& operator<<(std::ostream& os, const BoxCase& c) {
    return os << c.style << '/' << c.scheme;
}

// The small boxes' values and the toolbar's pictures, as drawn under each style Debian has for
// Qt 6 and under light and dark schemes: a value is drawn whole inside its box, and the navy
// pictures stand on a face they contrast with. TIVOKET_LOOK_SHOTS=<folder> keeps the pictures.
class SmallBoxTest : public testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override {
        savedStyle = QApplication::style()->name();
        savedPalette = QApplication::palette();
        QStyle* style = QStyleFactory::create(QString::fromLatin1(GetParam().style));
        ASSERT_NE(style, nullptr) << "style " << GetParam().style
                                  << " is not installed (scripts/install-deps)";
        QApplication::setStyle(style);
        const QByteArray scheme(GetParam().scheme);
        if (scheme == "own") {
            QApplication::setPalette(style->standardPalette());
        } else if (scheme == "qt6ct") {
            const std::optional<QPalette> darker = qt6ctScheme("darker");
            ASSERT_TRUE(darker) << "qt6ct's colour schemes are not installed (scripts/install-deps)";
            QApplication::setPalette(*darker);
        } else {
            QApplication::setPalette(paletteOf(scheme.constData()));
        }
    }
    void TearDown() override {
        QApplication::setStyle(savedStyle);
        QApplication::setPalette(savedPalette);
    }

    // The window as the user sees it while working in it: active.
    QImage picture(QWidget* window, const char* name) {
        QApplication::setActiveWindow(window);
        const QImage image = window->grab().toImage();
        const QString folder = qEnvironmentVariable("TIVOKET_LOOK_SHOTS");
        if (!folder.isEmpty())
            image.save(
                QDir(folder).filePath(QStringLiteral("%1-%2-%3.png")
                                          .arg(QLatin1String(GetParam().style),
                                               QLatin1String(GetParam().scheme), QLatin1String(name))));
        return image;
    }

    // The edit field's text is drawn whole: its ink spans the text's width and most of its height.
    void checkDrawn(const QImage& image, QWidget* window, QLineEdit* edit, const QString& what) {
        const QRect area(edit->mapTo(window, QPoint(0, 0)), edit->size());
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[image.pixel(x, y)];
        QRgb background = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most)
                most = it.value(), background = it.key();
        QRect ink;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (contrast(QColor(image.pixel(x, y)), QColor(background)) >= LargeText)
                    ink |= QRect(x, y, 1, 1);
        const QFontMetrics metrics(edit->font());
        const int width = metrics.horizontalAdvance(edit->text());
        ++checked;
        if (ink.width() < width * 2 / 3 || ink.height() < metrics.capHeight() * 2 / 3)
            failures << QStringLiteral("%1 \"%2\" (ink %3 x %4 for a text of %5 x %6)")
                            .arg(what, edit->text())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(width)
                            .arg(metrics.capHeight());
    }

    QString savedStyle;
    QPalette savedPalette;
    FakeServices fs;
    Forms forms;
    int checked = 0;
    QStringList failures;
};

TEST_P(SmallBoxTest, ValuesAreDrawnWholeAndNavyPicturesStandOnALightEnoughFace) {
    TForm4 editor(forms, fs.services);
    for (const ListNo list : {SpecialList, EverydayList}) {
        editor.ListNo = list;
        editor.RowNo = 1;
        editor.ap = "PM";
        editor.hh = "8";
        editor.mm = "00";
        editor.da = "12";
        editor.fr = Cp932::fromUtf8Literal("日");
        editor.en = Cp932::fromUtf8Literal("金");
        editor.show();
        const QImage image = picture(&editor, list == SpecialList ? "Form4-Special" : "Form4-Everyday");
        for (QComboBox* box : editor.findChildren<QComboBox*>())
            if (box->isVisible())
                checkDrawn(image, &editor, box->lineEdit(), QStringLiteral("Form4/") + box->objectName());
        editor.hide();
    }

    TForm7 snooze(forms, fs.services);
    snooze.show();
    checkDrawn(picture(&snooze, "Form7"), &snooze, snooze.ComboBox1->lineEdit(),
               QStringLiteral("Form7/ComboBox1"));
    snooze.hide();

    TForm5 options(forms, fs.services);
    options.show();
    checkDrawn(picture(&options, "Form5-minutes"), &options, options.Edit141,
               QStringLiteral("Form5/Edit141"));
    options.Edit142->setText(QStringLiteral("/home/me/alert.wav"));
    options.PageControl1->setCurrentIndex(1);
    checkDrawn(picture(&options, "Form5-wave"), &options, options.Edit142, QStringLiteral("Form5/Edit142"));
    options.hide();
    EXPECT_EQ(checked, 4 + 5 + 1 + 2) << "every box was measured";

    TForm1 main(forms, fs.services);
    main.show();
    const QImage toolbar = picture(&main, "Form1");
    for (QPushButton* button : {main.BitBtn1, main.BitBtn7}) {
        // The face: the most frequent colour of a strip between the frame and the picture.
        const QRect area(button->mapTo(&main, QPoint(5, 2)), QSize(button->width() - 10, 2));
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[toolbar.pixel(x, y)];
        const QRgb face = std::max_element(counts.cbegin(), counts.cend()).key();
        EXPECT_GE(contrast(QColor(face), QColor(0, 0, 128)), LargeText)
            << button->objectName().toStdString() << " face " << QColor(face).name().toStdString();
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(StylesAndSchemes, SmallBoxTest,
                         testing::Values(BoxCase{"Fusion", "light"}, BoxCase{"Fusion", "dark"},
                                         BoxCase{"Fusion", "qt6ct"}, BoxCase{"Windows", "light"},
                                         BoxCase{"Windows", "dark"}, BoxCase{"Windows", "qt6ct"},
                                         BoxCase{"Adwaita", "own"}, BoxCase{"Adwaita", "qt6ct"},
                                         BoxCase{"Adwaita-Dark", "own"}));

// Desktop styles give a tab a least width or wide margins of their own; the nine captions must
// still be whole, each in its tab, and all nine tabs within the window.
class TabCaptionTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { savedStyle = QApplication::style()->name(); }
    void TearDown() override { QApplication::setStyle(savedStyle); }
    QString savedStyle;
    FakeServices fs;
    Forms forms;
};

TEST_P(TabCaptionTest, AllNineCaptionsAreWhollyVisible) {
    QStyle* style = QStyleFactory::create(QString::fromLatin1(GetParam()));
    ASSERT_NE(style, nullptr) << "style " << GetParam() << " is not installed (scripts/install-deps)";
    QApplication::setStyle(style);
    TForm1 main(forms, fs.services);
    main.show();
    QTabBar* tabs = main.PageControl1->tabBar();
    ASSERT_EQ(tabs->count(), 9);
    const QFontMetrics metrics(tabs->font());
    for (int i = 0; i < tabs->count(); ++i) {
        const QString caption = tabs->tabText(i);
        QStyleOptionTab option;
        option.initFrom(tabs);
        option.rect = tabs->tabRect(i);
        option.text = caption;
        const QRect text = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
        EXPECT_GE(text.width(), metrics.size(Qt::TextShowMnemonic, caption).width()) << caption.toStdString();
        EXPECT_GE(text.left(), option.rect.left()) << caption.toStdString();
        EXPECT_LE(text.right(), option.rect.right()) << caption.toStdString();
        EXPECT_LE(option.rect.right(), tabs->width() - 1) << caption.toStdString();
    }
    EXPECT_LE(tabs->geometry().right(), main.PageControl1->width() - 1);
    for (QToolButton* scroll : tabs->findChildren<QToolButton*>())
        EXPECT_FALSE(scroll->isVisible()) << "the tabs need scroll buttons";
}

INSTANTIATE_TEST_SUITE_P(Styles, TabCaptionTest, testing::Values("Fusion", "Windows", "Adwaita"));

} // namespace
