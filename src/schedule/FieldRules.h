// The row editor's field rules, without widgets: what each box takes, the OK rule, the title.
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

// The text with every full-width digit (０-９), as an input method may deliver it, turned into
// the digit 0-9; every other character stays as it is.
QString halfWidthDigits(const QString& text);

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
