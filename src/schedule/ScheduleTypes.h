// The nine lists, their kinds, fields and columns.
#pragma once

#include <QByteArray>
#include <QDate>
#include <array>
#include <optional>
#include <vector>

// 1..7 = Sunday..Saturday, 8 = Special, 9 = Everyday.
using ListNo = int;
constexpr ListNo FirstList = 1;
constexpr ListNo LastList = 9;
constexpr ListNo SpecialList = 8;
constexpr ListNo EverydayList = 9;
constexpr int DataRows = 10; // rows 1..10; row 0 is the header
constexpr int GridRows = 11;

// The integer values are the grids' Tag.
enum class ListKind { Weekly = 1, Special = 2, Everyday = 3 };

enum class Field { ap, hh, mm, ti, ch, da, fr, en };

ListKind kindOf(ListNo list);
int columnCount(ListKind kind);
inline int columnCount(ListNo list) {
    return columnCount(kindOf(list));
}

// Column of a field in a list of this kind, or nullopt when the kind has no such field.
std::optional<int> columnOf(ListKind kind, Field field);

// The fields of a kind in column order (Weekly: ap hh mm ti ch; Special: da ap ...; Everyday: fr en ap ...).
const std::vector<Field>& fieldsOf(ListKind kind);

// Key suffix of a field: "ap", "hh", ...
const char* fieldName(Field field);

// The weekday list of a date: 1 Sunday .. 7 Saturday.
inline ListNo weekdayListOf(const QDate& date) {
    return date.dayOfWeek() % 7 + 1;
} // Qt: Monday 1 .. Sunday 7

// Settings section of a list: "SUN" ... "SAT", "SPC", "EVD".
const char* sectionOf(ListNo list);

// Tab caption of a list: "SUN" ... "SAT", "Special", "Everyday".
const char* tabCaptionOf(ListNo list);

// Header caption of a column (UTF-8 literal, e.g. "番組タイトル").
const char* headerCaption(ListKind kind, int column);
// The same caption in CP932, as the grid's header cell holds it.
QByteArray headerCaptionCp932(ListKind kind, int column);
