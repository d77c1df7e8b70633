// The reminder popup: names the programme and its channel, plays the sound, offers watch / snooze / skip.
#include "windows/ReminderPopup.h"

#include "platform/Cp932.h"
#include "platform/SoundService.h"
#include "schedule/Numbers.h"
#include "schedule/SettingsFile.h"
#include "widgets/EnterKey.h"
#include "widgets/FormLook.h"
#include "widgets/RoundedWindow.h"
#include "widgets/TransientFor.h"
#include "widgets/WindowShow.h"
#include "windows/MainWindow.h"
#include "windows/SnoozeDialog.h"
#include "windows/WatchChooser.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

namespace {

QLabel* makeLine(QWidget* parent, const char* name, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText); // titles are the user's text, never markup
    label->setFont(formFont(15, true));
    setColour(label, QPalette::WindowText, QColor(128, 0, 128));
    label->move(24, top);
    label->adjustSize();
    return label;
}

} // namespace

TForm2::TForm2(Forms& forms, Services& services, QWidget* parent)
    : QWidget(parent), m_forms(forms), m_services(services) {
    RoundedWindow::setUpReminderWindow(*this, "Form2", 9);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(288, 14, 100, 137);
    RoundedWindow::setPictureWhenShown(Image1, QStringLiteral("girl-pointing.png"));

    // Made after the picture, so a long title runs over it rather than under it.
    Label1 = makeLine(this, "Label1", 40);
    Label2 = makeLine(this, "Label2", 64);

    Button1 = RoundedWindow::makeButton(this, "Button1", QStringLiteral("見　る"), QRect(24, 112, 73, 25));
    Button3 = RoundedWindow::makeButton(this, "Button3", QStringLiteral("時間延長"), QRect(120, 112, 65, 25));
    Button2 = RoundedWindow::makeButton(this, "Button2", QStringLiteral("見ない"), QRect(208, 112, 65, 25));
    setTabOrder(Button1, Button3);
    setTabOrder(Button3, Button2);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer); // a coarse timer may be 5 % late: 4 minutes in 90
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);

    RoundedWindow::applyRounded(*this);
    RoundedWindow::exposeAs(*this, QAccessible::AlertMessage, QString());
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TForm2::keepAbove);
    enterPressesFocusedButton(*this);
    m_focusReturn.follow(*this, [this] { return m_forms.Form1; });
}

void TForm2::keepAbove(QWindow* focused) {
    // Some window managers (GNOME's) stack the focused one of a program's windows above its
    // others, "always on top" notwithstanding; raised again, the popup goes back over it and
    // the focus stays where the user put it. Its own transients (the snooze dialog) stay above.
    if (!isVisible() || !focused || focused == windowHandle() ||
        focused->transientParent() == windowHandle() || focused->type() == Qt::Popup ||
        focused->type() == Qt::ToolTip)
        return;
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            raise();
    });
}

void TForm2::setVisible(bool visible) {
    if (!visible || isVisible())
        return QWidget::setVisible(visible);
    // A hidden or minimised main window would take the popup with it. Looked up here, not when
    // the popup is made: that may come first.
    QWidget* main = m_forms.Form1;
    if (main)
        main->installEventFilter(this); // at each showing: Qt keeps it once
    const bool follow = main && main->isVisible() && !main->isMinimized();
    mapAsTransientOf(*this, follow ? main : nullptr, [this] { QWidget::setVisible(true); });
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    // The main window shown while the popup is up (from the icon): the popup follows it.
    if (watched == m_forms.Form1 && event->type() == QEvent::Show && isVisible())
        followAsTransientOf(*this, *m_forms.Form1);
    return QWidget::eventFilter(watched, event);
}

void TForm2::Show() {
    // What a screen reader says as the alert appears.
    setAccessibleDescription(Label2->text().isEmpty() ? Label1->text()
                                                      : Label1->text() + u'\n' + Label2->text());
    bringToFront(this);
    // An open snooze dialog stays above the popup that was just raised.
    if (m_forms.Form7 && m_forms.Form7->isVisible())
        m_forms.Form7->raise();
}

void TForm2::Announce(const Reminder::Lines& lines) {
    Announce(lines, Options::read(m_services.settings));
}

void TForm2::Announce(const Reminder::Lines& lines, const Options::Values& options) {
    // The lines first: a screen reader reads them as the popup appears.
    Label1->setText(lines.title);
    Label2->setText(lines.channel);
    m_announcing = &options; // for the sound, when the showing below begins one
    Show();
    m_announcing = nullptr;
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    fitLabels();
    FormShow();
}

void TForm2::FormShow() {
    const Options::Values options = m_announcing ? *m_announcing : Options::read(m_services.settings);
    // An off switch: 1 (also a missing key) means silent.
    if (!options.wavOnOff)
        m_services.sound.play(options.wave);
}

void TForm2::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    RoundedWindow::paintOutline(*this);
}

bool TForm2::event(QEvent* event) {
    // Posted when a label's text changes while the popup is visible.
    if (event->type() == QEvent::LayoutRequest)
        fitLabels();
    return QWidget::event(event);
}

void TForm2::fitLabels() {
    Label1->adjustSize();
    Label2->adjustSize();
}

void TForm2::choose(DesktopNotices::Action action) {
    // A choice made after the popup was answered: nothing left to do.
    if (!isVisible())
        return;
    if (action == DesktopNotices::Action::Show) {
        Show();
        if (m_forms.Form7 && m_forms.Form7->isVisible())
            bringToFront(m_forms.Form7);
    } else if (action == DesktopNotices::Action::Watch) {
        Button1Click();
    } else if (m_forms.Form7 && m_forms.Form7->isVisible()) {
        bringToFront(m_forms.Form7); // the snooze dialog is open already
    } else {
        Button3Click();
    }
}

void TForm2::Button1Click() {
    if (TForm3* chooser = m_forms.need<TForm3>()) {
        chooser->Show();
        chooser->keyboardBackTo(m_focusReturn);
    }
    Q_EMIT answered();
    hide();
}

void TForm2::Button2Click() {
    Q_EMIT answered();
    hideAnswered();
}

void TForm2::hideAnswered() {
    hide();
}

void TForm2::Button3Click() {
    TForm7* dialog = m_forms.need<TForm7>();
    if (!dialog)
        return;
    // Keeps the dialog above this stay-on-top window as long as it is open. Modal to this
    // window alone: the icon, the main window and the help stay within reach meanwhile.
    dialog->winId();
    if (QWindow* window = dialog->windowHandle())
        window->setTransientParent(windowHandle());
    dialog->setWindowModality(Qt::WindowModal);
    clearMinimised(dialog);
    if (dialog->exec() != 1)
        return;
    const int minutes =
        Numbers::toIntDef(Cp932::encode(dialog->ComboBox1->currentText()).value_or(QByteArray()), 91);
    Timer1->stop();
    Timer1->setInterval(0);
    Timer1->setInterval(minutes * 60000);
    Timer1->start();
    SavedCaption1 = Label1->text();
    SavedCaption2 = Label2->text();
    Q_EMIT answered();
    hideAnswered();
}

void TForm2::Timer1Timer() {
    const Reminder::Lines lines{SavedCaption1, SavedCaption2};
    const Options::Values options = Options::read(m_services.settings);
    Announce(lines, options);
    Timer1->stop();
    Timer1->setInterval(0);
    Q_EMIT reAlerted(lines, options);
}
