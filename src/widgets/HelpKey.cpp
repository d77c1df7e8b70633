// The F1 key: opens the help topic of the focused control, or of its nearest parent with one.
#include "widgets/HelpKey.h"

#include "platform/HelpService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

int helpContextFor(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const int context = w->property("HelpContext").toInt();
        if (context != 0)
            return context;
    }
    return 0;
}

namespace {

class HelpKeyFilter final : public QObject {
public:
    HelpKeyFilter(HelpService& help, QObject* parent) : QObject(parent), m_help(help) {}

protected:
    // Sees every event of the application. A key press reaches its window object first
    // and then the focused widget (the window itself when nothing has the focus); it is
    // taken at the widget, so the widget that would have received the key gives the context.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (!key->isAutoRepeat()) {
            const int context = helpContextFor(static_cast<QWidget*>(receiver));
            if (context != 0)
                m_help.showTopic(context);
        }
        return true;
    }

private:
    HelpService& m_help;
};

} // namespace

QObject* installHelpKey(QApplication& app, HelpService& help) {
    auto* filter = new HelpKeyFilter(help, &app);
    app.installEventFilter(filter);
    return filter;
}
