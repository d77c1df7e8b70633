// The up-down spinner: steps the number in its field within Min..Max, wrapping at both ends.
#include "widgets/UpDown.h"

#include "platform/Cp932.h"
#include "schedule/Numbers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

// Arrow clicks and the field's Up and Down keys all end in step(), which alone changes m_position
// after construction. Typing alone leaves position() as it was until the next step.
UpDown::UpDown(QLineEdit* associate, int min, int max, QWidget* parent)
    : QWidget(parent), m_associate(associate), m_min(min), m_max(max), m_position(min),
      m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAccessibleName(QStringLiteral("増やす"));
    m_down->setAccessibleName(QStringLiteral("減らす"));
    for (QToolButton* b : {m_up, m_down}) {
        // Holding an arrow down repeats clicked, so it keeps stepping; without focus, the arrows
        // leave the keyboard in the field.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    m_associate->installEventFilter(this);
}

void UpDown::step(int delta) {
    // The field may have been typed into since the last step: start from what it shows.
    const QByteArray shown = Cp932::encode(m_associate->text()).value_or(QByteArray());
    const int typed = Numbers::toIntDef(shown, m_position);
    // A number outside the range is ignored: with 0..59, position 10 and 75 typed, a step up gives
    // 11.
    if (typed >= m_min && typed <= m_max)
        m_position = typed;
    const int span = m_max - m_min + 1;
    // The inner % can be negative, hence the added span: in 1..12, stepping down from 1 gives -1,
    // then 11, so 12.
    m_position = m_min + ((m_position - m_min + delta) % span + span) % span;
    m_associate->setText(QString::number(m_position));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_associate && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Returning true afterwards keeps the key from the field itself.
            step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
