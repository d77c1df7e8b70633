// The help window: the program's own help pages, opened at the contents or at a topic.
#include "desktop/HelpWindow.h"

#include "widgets/EnterKey.h"
#include "widgets/FormLook.h"
#include "widgets/WindowShow.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>

// The pages live in a static library, so their resource is pulled in by hand; the macro
// must be used outside any namespace.
static void initHelpResources() {
    Q_INIT_RESOURCE(help);
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    initHelpResources();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tivoket ヘルプ"));
    resize(560, 440);

    auto* contents = new QPushButton(QStringLiteral("目次(&C)"), this);
    contents->setObjectName(QStringLiteral("ContentsButton"));
    auto* back = new QPushButton(QStringLiteral("戻る(&B)"), this);
    back->setObjectName(QStringLiteral("BackButton"));
    back->setEnabled(false);

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenLinks(true);
    Browser->setOpenExternalLinks(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(Browser);

    connect(contents, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(back, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(Browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    enterPressesFocusedButton(*this);
    Browser->document()->setDefaultStyleSheet(coloursFor(palette()));
}

// The pages' colours, from the colour scheme: the text in the scheme's own text colour, and
// the headings and table heads in the pages' warm colours where those read on its background,
// lighter ones where it is dark.
QString HelpWindow::coloursFor(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const bool light = contrastRatio(QColor(0x20, 0x20, 0x20), base) >= contrastRatio(Qt::white, base);
    const QString text = palette.color(QPalette::Text).name();
    const QString h1 = light ? QStringLiteral("#b03000") : QStringLiteral("#ff9e70");
    const QString h2 = light ? QStringLiteral("#805000") : QStringLiteral("#e8c070");
    const QString headBack = light ? QStringLiteral("#fff3a0") : QStringLiteral("#4a4420");
    const QString link = palette.color(QPalette::Link).name();
    return QStringLiteral("body { color: %1; } h1 { color: %2; } h2 { color: %3; } "
                          "th { background-color: %4; color: %1; } a { color: %5; }")
        .arg(text, h1, h2, headBack, link);
}

void HelpWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    Browser->document()->setDefaultStyleSheet(coloursFor(palette()));
    if (!Browser->source().isEmpty())
        Browser->reload();
}

QUrl HelpWindow::contentsPage() {
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

QUrl HelpWindow::pageFor(int helpContext) {
    const QString name = QStringLiteral("/help/topic%1.html").arg(helpContext);
    if (helpContext > 0 && QFile::exists(QLatin1Char(':') + name))
        return QUrl(QStringLiteral("qrc:") + name);
    return contentsPage();
}

void HelpWindow::showContents() {
    open(contentsPage());
}

void HelpWindow::showTopic(int helpContext) {
    open(pageFor(helpContext));
}

void HelpWindow::open(const QUrl& page) {
    if (Browser->source() != page)
        Browser->setSource(page);
    // An application-modal dialog (the snooze dialog) blocks every window but its own
    // transients: opened from it, or from a box over it, the help would be shown yet take no
    // click, not even to close.
    const QWidget* modal = QApplication::activeModalWidget();
    winId();
    if (QWindow* w = windowHandle())
        w->setTransientParent(modal && modal != this ? modal->windowHandle() : nullptr);
    bringToFront(this); // back from minimised too: it may have no taskbar entry to come back from
}
