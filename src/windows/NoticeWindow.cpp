// The notice window: a borderless panel above all windows that hides itself after two seconds.
#include "windows/NoticeWindow.h"
#include "widgets/FormLook.h"
#include "widgets/RoundedWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

TForm6::TForm6(Forms& forms, Services& services, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_forms(forms), m_services(services) {
    setObjectName(QStringLiteral("Form6"));
    setFixedSize(337, 74);
    setAttribute(Qt::WA_ShowWithoutActivating);

    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 337, 74);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setWordWrap(false);
    Panel1->setFont(formFont(19));
    setColour(Panel1, QPalette::WindowText, Qt::black);
    keepFixedTextsReadable(Panel1, {QColor(Qt::black)});

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // A coarse timer may end two seconds up to a tenth early; the notice stays its full time.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, &TForm6::Timer1Timer);
    // A notification to a screen reader, which speaks it as it appears (a nameless panel is
    // passed over in silence); its description is the text.
    RoundedWindow::exposeAs(*this, QAccessible::Notification, QString());
}

void TForm6::ShowNotice(const QString& text) {
    // Stopping first gives every notice its full two seconds, also over a notice still showing.
    Timer1->stop();
    Timer1->setInterval(0);
    Timer1->setInterval(2000);
    Timer1->start();
    Panel1->setText(text);
    setAccessibleDescription(text);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
}

void TForm6::Timer1Timer() {
    Timer1->stop();
    hide();
}
