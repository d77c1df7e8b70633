// What picking a programme of the guide puts into a row: the list, the row's texts in
// CP932 cut to the editor's byte limits, the free row, and whether the row is there already.
#pragma once

#include "guide/GuideModel.h"
#include "schedule/ScheduleTypes.h"

#include <QByteArray>
#include <QString>
#include <optional>

class ScheduleList;

namespace GuidePick {

// Where a picked programme goes: the list of its weekday, the Special list (on its day of the
// month) or the Everyday list (Monday to Friday).
enum class Choice { Weekday, Special, Everyday };

ListNo listFor(Choice choice, const GuideEntry& entry);

// A row's texts, as the row editor's hand-over fields hold them.
struct RowTexts {
    QByteArray ap, hh, mm, ti, ch, da, fr, en;
    QByteArray& text(Field field);
    const QByteArray& text(Field field) const;
};

// The texts of the programme for a row of the list: AM/PM, the hour 0-11 and the minute as
// the editor offers them ("PM", "9", "05"), title and channel cut to their byte limits on a
// character boundary; the day for the Special list, 月 and 金 for the Everyday list.
RowTexts rowFor(const GuideEntry& entry, ListNo list);

// CP932 bytes of at most limit bytes, cut between characters; a character CP932 cannot hold
// becomes '?' (the JIS forms of the wave dash and its kin become their CP932 forms first).
QByteArray cp932Cut(const QString& text, int limit);

// The first empty row (1-10) of the list; nullopt when it is full.
std::optional<int> firstEmptyRow(const ScheduleList& list);

// The row (1-10) of the list that already holds this time and title, other than `except`.
std::optional<int> sameRow(const ScheduleList& list, const RowTexts& row, int except = 0);

// Said when the list has no empty row / already holds the programme.
QString fullListMessage(ListNo list);
QString alreadyListedMessage(ListNo list, int row);

} // namespace GuidePick
