// Picking a programme into a row.
#include "guide/GuidePick.h"

#include "platform/Cp932.h"
#include "schedule/FieldRules.h"
#include "schedule/Numbers.h"
#include "schedule/ScheduleList.h"

namespace {

// Characters whose JIS mapping CP932 does not take, as CP932 writes them.
QChar cp932Form(QChar c) {
    // Each case swaps one UTF-16 unit for one other, which lets cp932Cut() replace characters in
    // place.
    switch (c.unicode()) {
    case 0x301C:
        return QChar(0xFF5E); // wave dash → full-width tilde
    case 0x2016:
        return QChar(0x2225); // double vertical line → parallel to
    case 0x2212:
        return QChar(0xFF0D); // minus sign → full-width hyphen-minus
    case 0x00A2:
        return QChar(0xFFE0); // cent sign
    case 0x00A3:
        return QChar(0xFFE1); // pound sign
    case 0x00AC:
        return QChar(0xFFE2); // not sign
    case 0x2014:
        return QChar(0x2015); // em dash → horizontal bar
    default:
        return c;
    }
}

// Only the required fields count: a row with text just in other fields is still taken as free.
// Each required field must have a column in this kind of list, as the result of columnOf() is
// dereferenced unchecked.
bool isEmptyRow(const ScheduleList& list, int row) {
    for (const Field field : FieldRules::requiredFields(list.listNo())) {
        if (!list.cell(row, *columnOf(list.kind(), field)).isEmpty())
            return false;
    }
    return true;
}

// The field must have a column in the list's kind, as in isEmptyRow().
const QByteArray& cellOf(const ScheduleList& list, int row, Field field) {
    return list.cell(row, *columnOf(list.kind(), field));
}

} // namespace

namespace GuidePick {

ListNo listFor(Choice choice, const GuideEntry& entry) {
    switch (choice) {
    case Choice::Special:
        return SpecialList;
    case Choice::Everyday:
        return EverydayList;
    case Choice::Weekday:
        break;
    }
    // Goes by the local date, so a programme at 00:30 belongs to the list of the day that has just
    // begun.
    return weekdayListOf(entry.localDate());
}

QByteArray& RowTexts::text(Field field) {
    switch (field) {
    case Field::ap:
        return ap;
    case Field::hh:
        return hh;
    case Field::mm:
        return mm;
    case Field::ti:
        return ti;
    case Field::ch:
        return ch;
    case Field::da:
        return da;
    case Field::fr:
        return fr;
    case Field::en:
        return en;
    }
    // Reached only with a value outside the enum; a reference has to be returned even then.
    return ap;
}

const QByteArray& RowTexts::text(Field field) const {
    // Shares the switch of the other overload; nothing is written, and the result goes out as
    // const again.
    return const_cast<RowTexts*>(this)->text(field);
}

QByteArray cp932Cut(const QString& text, int limit) {
    QString folded = text;
    // Has to come before the encoding, which would otherwise turn these characters into '?'.
    for (QChar& c : folded)
        c = cp932Form(c);
    const QByteArray bytes = Cp932::encodeLossy(folded);
    int end = 0;
    while (end < bytes.size()) {
        // Walked from the start because a trail byte can have the value of a lead byte or of
        // ASCII, so a boundary cannot be told from the bytes near the limit. Three two-byte
        // characters with a limit of 5 stop at 4, as 4 + 2 exceeds it.
        const int length = Cp932::isLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
        if (end + length > limit)
            break;
        end += length;
    }
    return bytes.left(end);
}

RowTexts rowFor(const GuideEntry& entry, ListNo list) {
    RowTexts row;
    const int hour = entry.localHour();
    // Noon and midnight are both hour 0: 12:00 gives "PM", "0", "00"; 0:30 gives "AM", "0", "30";
    // and 23:05 gives "PM", "11", "05".
    row.ap = hour < 12 ? "AM" : "PM";
    row.hh = QByteArray::number(hour % 12);
    row.mm = QByteArray::number(entry.localMinute()).rightJustified(2, '0');
    row.ti = cp932Cut(entry.title, FieldRules::byteLimit(Field::ti));
    row.ch = cp932Cut(entry.channel ? *entry.channel : QString(), FieldRules::byteLimit(Field::ch));
    // da, fr and en stay empty for the lists that do not use them.
    if (list == SpecialList)
        row.da = QByteArray::number(entry.localDate().day());
    if (list == EverydayList) {
        row.fr = Cp932::fromUtf8Literal("月");
        row.en = Cp932::fromUtf8Literal("金");
    }
    return row;
}

std::optional<int> firstEmptyRow(const ScheduleList& list) {
    // Rows count from 1, which is also why 0 can stand for "no exception" in sameRow().
    for (int row = 1; row <= DataRows; ++row) {
        if (isEmptyRow(list, row))
            return row;
    }
    return std::nullopt;
}

// The channel is not compared, so the same time and title on another channel counts as the same
// row. texts should come from rowFor(), since the title is matched byte for byte after its cut.
std::optional<int> sameRow(const ScheduleList& list, const RowTexts& texts, int except) {
    const int hour = Numbers::toIntDef(texts.hh, -1), minute = Numbers::toIntDef(texts.mm, -1);
    for (int row = 1; row <= DataRows; ++row) {
        if (row == except)
            continue;
        // Hour and minute are compared as numbers, so "5" matches "05". The fallbacks -1 and -2
        // differ so that two unreadable texts do not pass as equal. The day is read only for the
        // Special list; elsewhere the test ends before it.
        if (cellOf(list, row, Field::ap) == texts.ap &&
            Numbers::toIntDef(cellOf(list, row, Field::hh), -2) == hour &&
            Numbers::toIntDef(cellOf(list, row, Field::mm), -2) == minute &&
            cellOf(list, row, Field::ti) == texts.ti &&
            (list.listNo() != SpecialList ||
             Numbers::toIntDef(cellOf(list, row, Field::da), -2) == Numbers::toIntDef(texts.da, -1)))
            return row;
    }
    return std::nullopt;
}

QString fullListMessage(ListNo list) {
    return QStringLiteral("%1のリストは一杯です。\n空いた行がないので、番組を追加できません。")
        .arg(FieldRules::listName(list));
}

QString alreadyListedMessage(ListNo list, int row) {
    return QStringLiteral("この番組は%1のリストの%2行目に登録済みです。")
        .arg(FieldRules::listName(list))
        .arg(row);
}

} // namespace GuidePick
