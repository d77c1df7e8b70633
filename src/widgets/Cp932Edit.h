// Edit fields whose text is a CP932 byte string, for the row editor and the options dialog.
#pragma once

#include "schedule/FieldText.h"

#include <QByteArray>
#include <QLineEdit>

// Keeps the text of a line edit (a plain field, or a combo box's own) as CP932 bytes through
// a FieldText. Characters CP932 cannot hold are refused; every character the user did not
// change keeps its original bytes, even bytes that are not valid CP932, so such a text stays
// editable around them.
class Cp932Field {
public:
    explicit Cp932Field(int byteLimit) : m_text(byteLimit) {}

    void attach(QLineEdit* edit) { m_edit = edit; }
    QLineEdit* edit() const { return m_edit; }

    // Shows stored bytes; no limit applies to them.
    void load(const QByteArray& bytes);
    void clear();

    // Takes the user's change of the shown text, or puts back what stands.
    void take();

    // For a number's field: full-width digits that arrive (typed through an input method or
    // pasted) are taken as the digits 0-9, and the field shows them so.
    void setHalfWidthDigits(bool on) { m_halfWidthDigits = on; }

    const QString& text() const { return m_text.text(); }
    QByteArray bytes() const { return m_text.bytes(); }

private:
    FieldText m_text;
    QLineEdit* m_edit = nullptr;
    bool m_halfWidthDigits = false;
};

// A line edit that takes every change of its text through its own Cp932Field.
class Cp932Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Cp932Edit(QWidget* parent = nullptr);

    void setBytes(const QByteArray& bytes);
    QByteArray bytes() const;
    void setHalfWidthDigits(bool on) { m_field.setHalfWidthDigits(on); }

private:
    Cp932Field m_field;
};
