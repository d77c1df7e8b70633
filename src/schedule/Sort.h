// Putting a list into time order (Special: day and time order).
#pragma once

#include "schedule/ScheduleList.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

// The sort key of a data row, with the list's sentinel for an empty key ("ＺＺ" or "99").
QString sortKey(const ScheduleList& list, int row);

// Sorts rows 1..10 by key (case-insensitive, in the user's locale's collation); whole rows move.
// Rows with equal keys keep their order.
void SortGrid(ScheduleList& list);

// The same with the collation of the given locale.
void SortGrid(ScheduleList& list, const QLocale& locale);

// The confirmation question for a list, e.g. "日曜日の番組を時間順に並べ替えますか？".
QString sortQuestion(ListNo list);
