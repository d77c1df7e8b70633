// The row editor's field rules, without widgets: what each box takes, the OK rule, the title,
// and the byte-exact text of a field.
#pragma once

#include "schedule/ScheduleTypes.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace FieldRules {

// Whether a text typed into the box of this field may stay (ap, hh, mm, da, fr, en).
// The title and the channel take any text.
bool passes(Field field, const QString& text);

// The editor's title: "<list name>の<row>行目を編集".
QString editorTitle(ListNo list, int row);

// The list's name in the editor title: "日曜日" ... "特別番組", "毎日".
QString listName(ListNo list);

// The most CP932 bytes the editor's control of a field takes: 2 for the boxes, 44 for the
// title, 10 for the channel.
int byteLimit(Field field);

// The fields OK insists on for a list: title, AM/PM, hour, minute, and the day (Special)
// or the first and last weekday (Everyday). The channel never is.
std::vector<Field> requiredFields(ListNo list);

// OK's rule: a row is taken when its required fields are all filled or all empty.
bool acceptsRow(ListNo list, const std::function<bool(Field)>& isFilled);

} // namespace FieldRules

// The text of one editor field, kept together with the CP932 bytes it came from. Every
// character the user has not touched keeps its original bytes, including bytes that are not
// valid CP932 (shown as U+FFFD, one per byte) and CP932's duplicate codes, so a field comes
// back byte for byte wherever the user changed nothing.
class FieldText {
public:
    explicit FieldText(int byteLimit) : m_limit(byteLimit) {}

    // Replaces the whole field by stored bytes; no limit applies to them.
    void load(const QByteArray& bytes);
    void clear();

    const QString& text() const { return m_text; }
    QByteArray bytes() const;
    int byteLength() const;

    // Applies a change the user made, from text() to `proposed`. A change that brings in a
    // character CP932 cannot hold is refused as a whole; an insertion that would pass the
    // byte limit is cut to fit, on a character boundary; an insertion of which nothing fits is
    // refused. Deleting always stands. Returns true when `proposed` stands as it is; otherwise
    // text() holds what stands instead and cursor() where the caret belongs.
    bool edit(const QString& proposed);
    int cursor() const { return m_cursor; }

private:
    int m_limit;
    QString m_text;
    std::vector<QByteArray> m_bytes; // the bytes of each character of m_text
    QByteArray m_original;
    QString m_originalText;
    int m_cursor = 0;
};
