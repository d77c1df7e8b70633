// The watch-method chooser: start the TV viewer, just go, or shut down first.
#include "windows/WatchChooser.h"

#include "platform/Dialogs.h"
#include "platform/PowerService.h"
#include "platform/ShellService.h"
#include "schedule/Options.h"
#include "schedule/SettingsFile.h"
#include "widgets/EnterKey.h"
#include "widgets/FormLook.h"
#include "widgets/Picture.h"
#include "widgets/RoundedWindow.h"
#include "widgets/WindowShow.h"
#include "windows/MainWindow.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

// Builds the controls once and connects them. The layout that depends on the options is left to
// FormShow, so the y of 80 given to Button1 here holds only until the first showing.
TForm3::TForm3(Forms& forms, Services& services, QWidget* parent)
    : QWidget(parent), m_forms(forms), m_services(services) {
    RoundedWindow::setUpReminderWindow(*this, "Form3", 10);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(18, 16, 84, 140);
    RoundedWindow::setPictureWhenShown(Image1, QStringLiteral("girl-thinking.png"));

    Label1 = new QLabel(QStringLiteral("どうやってＴＶを見ますぅ？"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(formFont(15, true));
    Label1->setAlignment(Qt::AlignCenter);
    setColour(Label1, QPalette::WindowText, QColor(255, 0, 0));
    Label1->setGeometry(128, 18, 233, 18);

    BitBtn1 = RoundedWindow::makeButton(this, "BitBtn1", QStringLiteral("内臓ＴＶチューナーで見る"),
                                        QRect(136, 48, 209, 24));
    BitBtn1->setIcon(
        pngSizesIcon({{QSize(16, 16), RoundedWindow::picturePath(QStringLiteral("monitor.png"))},
                      {QSize(16, 16), RoundedWindow::picturePath(QStringLiteral("monitor-disabled.png")),
                       QIcon::Disabled}}));
    BitBtn1->setIconSize(QSize(16, 16));
    Button1 = RoundedWindow::makeButton(this, "Button1", QStringLiteral("WindowsはこのままでＴＶを見に行く"),
                                        QRect(136, 80, 209, 24));
    Button2 = RoundedWindow::makeButton(
        this, "Button2", QStringLiteral("シャットダウンしてからＴＶを見に行く"), QRect(136, 112, 209, 24));
    setTabOrder(BitBtn1, Button1);
    setTabOrder(Button1, Button2);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);

    RoundedWindow::applyRounded(*this);
    // Label1's question is passed on as the text a screen reader gets for the window, so the label
    // must have its text by now.
    RoundedWindow::exposeAs(*this, QAccessible::Dialog, Label1->text());
    enterPressesFocusedButton(*this);
    // Form1 is looked up when the lambda runs, not while the chooser is being built.
    m_focusReturn.follow(*this, [this] { return m_forms.Form1; });
}

void TForm3::Show() {
    bringToFront(this);
}

void TForm3::keyboardBackTo(FocusReturn& from) {
    m_focusReturn.takeOver(from);
}

// The window is hidden, not destroyed, so the next Show() uses the same object and m_shownBefore
// keeps its value.
void TForm3::hideAnswered() {
    hide();
}

void TForm3::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must neither move the window nor lay the buttons out again.
    if (event->spontaneous())
        return;
    // Centre minus half the size gives the top left corner: on a free area of 1920 x 1040 at (0,
    // 0), a window of 380 x 170 goes to (959 - 189, 519 - 84) = (770, 435).
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    FormShow();
    if (!m_shownBefore) {
        m_shownBefore = true;
        // Button1 is visible in both layouts, unlike BitBtn1, so it can take the first focus.
        Button1->setFocus();
    }
}

void TForm3::FormShow() {
    // True (also a missing key) means starting a program is switched off.
    if (Options::read(m_services.settings, &Options::Values::prgOnOff)) {
        // Both branches set everything they change, since the window is reused and the option may
        // differ from the last showing. Three buttons stand at y 48, 80 and 112; with two, Button1
        // moves up to 60 and Button2 stays at 112.
        BitBtn1->hide();
        Button1->move(Button1->x(), 60);
    } else {
        BitBtn1->show();
        Button1->move(Button1->x(), 80);
    }
}

void TForm3::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    RoundedWindow::paintOutline(*this);
}

void TForm3::BitBtn1Click() {
    const QByteArray prg = Options::read(m_services.settings, &Options::Values::prg);
    if (!prg.isEmpty()) {
        m_services.shell.open(prg);
        hideAnswered();
        return;
    }
    // Out of the box's way and back: no closing, so the keyboard still goes back afterwards.
    const FocusReturn::Hold stepAside(m_focusReturn);
    hide();
    m_services.dialogs.information(
        this, QStringLiteral("起動するプログラムが指定されていません。オプションで指定してください。"));
    // The chooser was hidden, so this runs showEvent again: the window is centred anew and the
    // options are read afresh.
    Show();
}

void TForm3::Button1Click() {
    hideAnswered();
}

// A refused confirmation leaves the chooser open with nothing done, so another button can still be
// chosen.
void TForm3::Button2Click() {
    if (!m_services.dialogs.confirm(this, QStringLiteral("ほんとにシャットダウンしていい？")))
        return;
    m_services.power.requestShutdown();
    hideAnswered();
}
