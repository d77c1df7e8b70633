// The input method off in a field: the ImEnabled answer, and full-width digits taken as digits.
#include "widgets/InputMethodOff.h"

#include "schedule/FieldRules.h"

#include <QComboBox>
#include <QEvent>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

class InputMethodOff : public QObject {
public:
    explicit InputMethodOff(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::InputMethodQuery) {
            // Answered here, as QWidget::event would, except that the input method is off.
            auto* query = static_cast<QInputMethodQueryEvent*>(event);
            const Qt::InputMethodQueries queries = query->queries();
            for (int bit = 0; bit < 32; ++bit) {
                const auto q = static_cast<Qt::InputMethodQuery>(queries.toInt() & (1u << bit));
                if (q == 0)
                    continue;
                query->setValue(q, q == Qt::ImEnabled ? QVariant(false) : widget->inputMethodQuery(q));
            }
            query->accept();
            return true;
        }
        if (event->type() == QEvent::InputMethod) {
            auto* im = static_cast<QInputMethodEvent*>(event);
            const QString digits = FieldRules::halfWidthDigits(im->commitString());
            if (digits != im->commitString())
                im->setCommitString(digits, im->replacementStart(), im->replacementLength());
        }
        return false;
    }
};

} // namespace

void switchInputMethodOff(QWidget* field) {
    QList<QWidget*> targets{field};
    if (auto* box = qobject_cast<QComboBox*>(field); box && box->lineEdit())
        targets << box->lineEdit(); // the box answers for its line edit, which may have the focus too
    for (QWidget* w : targets) {
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
        // For on-screen keyboards, which read the hints rather than the ImEnabled answer.
        w->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
        w->installEventFilter(new InputMethodOff(w));
    }
}
