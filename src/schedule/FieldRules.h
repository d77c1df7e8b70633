// The row editor's field rules and the options dialog's write rules, without widgets.
#pragma once

#include "schedule/ScheduleTypes.h"

#include <QByteArray>
#include <QString>

namespace FieldRules {

// Whether a text typed into the box of this field may stay (ap, hh, mm, da, fr, en).
bool passes(Field field, const QString& text);

// The editor's title: "<list name>の<row>行目を編集".
QString editorTitle(ListNo list, int row);

// The list's name in the editor title: "日曜日" ... "特別番組", "毎日".
QString listName(ListNo list);

} // namespace FieldRules
