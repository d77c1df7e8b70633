// The fixed tables of the nine lists: kinds, columns, fields, sections and captions.
#include "schedule/ScheduleTypes.h"

#include <QtGlobal>

namespace {

// A field's index in its vector is its column number, and columnCount(), columnOf() and
// captionOf() all take it from here through fieldsOf(). sortKey() in Sort.cpp uses fixed column
// numbers instead (ap is 0 in Weekly, 1 in Special, 2 in Everyday), so a change of order here must
// be matched there.
const std::vector<Field> weeklyFields{Field::ap, Field::hh, Field::mm, Field::ti, Field::ch};
const std::vector<Field> specialFields{Field::da, Field::ap, Field::hh, Field::mm, Field::ti, Field::ch};
const std::vector<Field> everydayFields{Field::fr, Field::en, Field::ap, Field::hh,
                                        Field::mm, Field::ti, Field::ch};

bool validList(ListNo list) {
    return list >= FirstList && list <= LastList;
}

} // namespace

// Lists 1 to 7 fall through to Weekly. With asserts compiled out, so does a number outside 1..9.
ListKind kindOf(ListNo list) {
    Q_ASSERT(validList(list));
    if (list == SpecialList)
        return ListKind::Special;
    if (list == EverydayList)
        return ListKind::Everyday;
    return ListKind::Weekly;
}

int columnCount(ListKind kind) {
    return static_cast<int>(fieldsOf(kind).size());
}

// The reference stays valid for the whole run. The vectors are filled during static
// initialisation, so another file's static initialisers must not rely on them.
const std::vector<Field>& fieldsOf(ListKind kind) {
    switch (kind) {
    case ListKind::Special:
        return specialFields;
    case ListKind::Everyday:
        return everydayFields;
    case ListKind::Weekly:
        break;
    }
    return weeklyFields;
}

// The same field sits in different columns: hh gives 1 for Weekly, 2 for Special and 3 for
// Everyday, while da gives nullopt for Weekly.
std::optional<int> columnOf(ListKind kind, Field field) {
    const std::vector<Field>& fields = fieldsOf(kind);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == field)
            return static_cast<int>(i);
    return std::nullopt;
}

const char* fieldName(Field field) {
    switch (field) {
    case Field::ap:
        return "ap";
    case Field::hh:
        return "hh";
    case Field::mm:
        return "mm";
    case Field::ti:
        return "ti";
    case Field::ch:
        return "ch";
    case Field::da:
        return "da";
    case Field::fr:
        return "fr";
    case Field::en:
        return "en";
    }
    return "";
}

const char* sectionOf(ListNo list) {
    static const char* const sections[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT", "SPC", "EVD"};
    Q_ASSERT(validList(list));
    // List numbers start at 1 and the array at 0, so list 8 reads sections[7], "SPC". The range is
    // tested again because Q_ASSERT vanishes in release builds, where a bad number must not index
    // outside the array.
    return validList(list) ? sections[list - 1] : "";
}

const char* tabCaptionOf(ListNo list) {
    static const char* const captions[] = {"SUN", "MON", "TUE",     "WED",     "THU",
                                           "FRI", "SAT", "Special", "Everyday"};
    Q_ASSERT(validList(list));
    return validList(list) ? captions[list - 1] : "";
}

namespace {

// A column's caption, as text and in the CP932 bytes of the grid's header cell: written out
// here, so that no converter is opened for them at start-up.
struct Caption {
    // Both members point to string literals, so a Caption can be copied and its pointers kept.
    const char* utf8;
    const char* cp932;
};

// The column is first turned into a field, so one caption serves every kind: column 0 is "A/P" in
// Weekly but "日" in Special. A column out of range gives two empty strings, never null pointers.
Caption captionOf(ListKind kind, int column) {
    const std::vector<Field>& fields = fieldsOf(kind);
    Q_ASSERT(column >= 0 && column < static_cast<int>(fields.size()));
    if (column < 0 || column >= static_cast<int>(fields.size()))
        return {"", ""};
    switch (fields[static_cast<std::size_t>(column)]) {
    case Field::ap:
        return {"A/P", "A/P"};
    case Field::hh:
        return {"時", "\x8e\x9e"};
    case Field::mm:
        return {"分", "\x95\xaa"};
    case Field::ti:
        return {"番組タイトル", "\x94\xd4\x91\x67\x83\x5e\x83\x43\x83\x67\x83\x8b"};
    case Field::ch:
        return {"ＣＨ", "\x82\x62\x82\x67"};
    case Field::da:
        return {"日", "\x93\xfa"};
    case Field::fr:
        return {"自", "\x8e\xa9"};
    case Field::en:
        return {"至", "\x8e\x8a"};
    }
    return {"", ""};
}

} // namespace

const char* headerCaption(ListKind kind, int column) {
    return captionOf(kind, column).utf8;
}

QByteArray headerCaptionCp932(ListKind kind, int column) {
    return QByteArray(captionOf(kind, column).cp932);
}
