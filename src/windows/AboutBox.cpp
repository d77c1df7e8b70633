// The About box: name, version and contact lines on yellow beside a picture.
#include "windows/AboutBox.h"

#include "Version.h"
#include "widgets/FormLook.h"
#include "widgets/Picture.h"
#include "windows/MainWindow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

// The picture lives in a static library, so its resource is pulled in by hand; the macro
// must be used outside any namespace.
static void initAboutResources() {
    Q_INIT_RESOURCE(about);
}

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace

TAboutBox::TAboutBox(Forms& forms, Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_forms(forms), m_services(services) {
    initAboutResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    setFixedSize(321, 161);
    setModal(false);

    setFont(formFont(12));
    setBackground(this, QColor(255, 255, 0));
    setColour(this, QPalette::WindowText, Qt::black);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(0, 0, 321, 161);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 113, 145);
    ProgramIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProgramIcon->setScaledContents(false);
    setPictureWhenShown(ProgramIcon, QStringLiteral(":/about/ProgramIcon.png"));

    ProductName = makeLabel(Panel1, "ProductName", QString(), 150, 16);
    ProductName->setFont(formFont(12, true));
    ProductName->setText(QStringLiteral("Tivoket"));
    ProductName->adjustSize();
    Version = makeLabel(Panel1, "Version", QStringLiteral("Version　" TIVOKET_SHORT_VERSION), 174, 31);
    Copyright = makeLabel(Panel1, "Copyright", QStringLiteral("Copyright (C) 2026 Tivoket team"), 128, 60);
    Comments = makeLabel(Panel1, "Comments", QStringLiteral("tivoket@example.org"), 142, 74);
    Comments->setWordWrap(true);
    Label1 = makeLabel(Panel1, "Label1", QStringLiteral("Web: tivoket.example.org"), 160, 88);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(142, 127, 67, 18);
    OKButton->setDefault(true);
    OKButton->raise();
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
    m_focusReturn.follow(*this, [this] { return m_forms.Form1; });
}

void TAboutBox::OKButtonClick() {
    accept();
}

// The first showing is centred on the screen; later ones keep the place it was left at.
// The frame is only known once the window exists, so the place is set again after showing.
void TAboutBox::setVisible(bool visible) {
    const bool first = visible && !m_placed;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    auto centre = [this, s] {
        QRect frame = frameGeometry();
        frame.moveCenter(s->geometry().center());
        move(frame.topLeft());
    };
    if (first && s) {
        m_placed = true;
        centre();
    }
    QDialog::setVisible(visible);
    if (first && s)
        centre();
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OKButton->setFocus(Qt::ActiveWindowFocusReason);
}
