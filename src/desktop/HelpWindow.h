// The help window: the program's own help pages, opened at the contents or at a topic.
//
// app/ creates one for the whole program and hands it to the windows as their
// HelpService, then installs the F1 key (widgets/HelpKey.h):
//
//     HelpWindow help;                 // hidden until a page is asked for
//     Services services{..., help, ...};
//     installHelpKey(app, help);
#pragma once

#include "platform/HelpService.h"

#include <QUrl>
#include <QWidget>

class QPalette;
class QTextBrowser;

class HelpWindow final : public QWidget, public HelpService {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Both show the window (not modal) and bring it to the front.
    void showContents() override;
    // A topic without a page of its own opens the contents.
    void showTopic(int helpContext) override;

    // The page of a topic; the contents page for a topic without one.
    static QUrl pageFor(int helpContext);
    static QUrl contentsPage();

    QTextBrowser* Browser = nullptr;

    // The pages' colours as a style sheet, from a colour scheme.
    static QString coloursFor(const QPalette& palette);

protected:
    void changeEvent(QEvent* event) override;

private:
    void open(const QUrl& page);
};
