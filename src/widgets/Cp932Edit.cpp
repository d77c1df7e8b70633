// Edit fields over CP932 bytes: the change of a shown text is taken or put back.
#include "widgets/Cp932Edit.h"

#include "platform/Cp932.h"
#include "schedule/FieldRules.h"

#include <QSignalBlocker>

#include <limits>

void Cp932Field::load(const QByteArray& bytes) {
    m_text.load(bytes);
    m_edit->setText(m_text.text());
}

void Cp932Field::clear() {
    m_text.clear();
    m_edit->clear();
}

void Cp932Field::take() {
    QString shown = m_edit->text();
    if (m_halfWidthDigits) {
        const QString digits = FieldRules::halfWidthDigits(shown);
        if (digits != shown) {
            // One character for one: the caret stays where it was.
            const int cursor = m_edit->cursorPosition();
            const QSignalBlocker quiet(m_edit);
            m_edit->setText(digits);
            m_edit->setCursorPosition(cursor);
            shown = digits;
        }
    }
    if (shown == m_text.text() || m_text.edit(shown))
        return;
    const QSignalBlocker quiet(m_edit); // the text that stands was seen already
    m_edit->setText(m_text.text());
    m_edit->setCursorPosition(m_text.cursor());
}

Cp932Edit::Cp932Edit(QWidget* parent)
    : QLineEdit(parent), m_field(std::numeric_limits<int>::max()) { // a path has no byte limit
    m_field.attach(this);
    // Connected before any user of the field, so that they all see the change taken.
    connect(this, &QLineEdit::textChanged, this, [this] { m_field.take(); });
}

void Cp932Edit::setBytes(const QByteArray& bytes) {
    m_field.load(bytes);
}

QByteArray Cp932Edit::bytes() const {
    if (text() == m_field.text())
        return m_field.bytes();
    return Cp932::encode(text()).value_or(QByteArray()); // never expected: every change is taken
}
