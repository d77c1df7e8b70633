// The row editor's field rules.
#include "schedule/FieldRules.h"

#include "platform/Cp932.h"
#include "schedule/Numbers.h"

#include <algorithm>

namespace FieldRules {

namespace {

// A text that is no whole number reads as the fallback, which lies just above the range.
bool readsInRange(const QString& text, int fallback, int low, int high) {
    // A text CP932 cannot hold takes the same fallback as one that is no number, so both fail the
    // range test. For an hour, "11" passes, while "12" and an empty text (read as 14) do not.
    // Leading blanks and a sign are taken, as toIntDef allows them.
    const std::optional<QByteArray> bytes = Cp932::encode(text);
    const int value = bytes ? Numbers::toIntDef(*bytes, fallback) : fallback;
    return value >= low && value <= high;
}

} // namespace

// An empty text fails here for every field except ti and ch, so a caller that lets a box be
// emptied has to test for that itself.
bool passes(Field field, const QString& text) {
    switch (field) {
    case Field::ap:
        return text == QLatin1String("AM") || text == QLatin1String("PM");
    case Field::hh:
        return readsInRange(text, 14, 0, 11);
    case Field::mm:
        return readsInRange(text, 60, 0, 59);
    case Field::da:
        return readsInRange(text, 32, 0, 31);
    case Field::fr:
        return text == QStringLiteral("日") || text == QStringLiteral("月");
    case Field::en:
        return text == QStringLiteral("金") || text == QStringLiteral("土");
    case Field::ti:
    case Field::ch:
        break;
    }
    return true;
}

QString halfWidthDigits(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        // One UTF-16 unit replaces one, so the length and any caret position stay valid: U+FF15 is
        // 5 above U+FF10 and becomes '5'.
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
    }
    return result;
}

QString listName(ListNo list) {
    static const char* const names[] = {"日曜日", "月曜日", "火曜日",   "水曜日", "木曜日",
                                        "金曜日", "土曜日", "特別番組", "毎日"};
    // The names stand in ListNo order from FirstList, so this test keeps the index inside the
    // array; a number outside gives an empty name.
    if (list < FirstList || list > LastList)
        return {};
    return QString::fromUtf8(names[list - FirstList]);
}

QString editorTitle(ListNo list, int row) {
    return listName(list) + QStringLiteral("の") + QString::number(row) + QStringLiteral("行目を編集");
}

int byteLimit(Field field) {
    switch (field) {
    case Field::ti:
        return 44;
    case Field::ch:
        return 10;
    // Two bytes hold "AM", a two-digit number or one kanji such as 日.
    default:
        return 2;
    }
}

std::vector<Field> requiredFields(ListNo list) {
    std::vector<Field> fields{Field::ti, Field::ap, Field::hh, Field::mm};
    if (list == SpecialList)
        fields.push_back(Field::da);
    if (list == EverydayList) {
        fields.push_back(Field::fr);
        fields.push_back(Field::en);
    }
    return fields;
}

bool acceptsRow(ListNo list, const std::function<bool(Field)>& isFilled) {
    const std::vector<Field> fields = requiredFields(list);
    // The channel is never asked about, so a row with nothing but a channel counts as empty and
    // passes. The Special list has five required fields: 0 or 5 filled pass, 1 to 4 do not.
    const auto filled = std::count_if(fields.begin(), fields.end(), isFilled);
    return filled == 0 || filled == static_cast<long>(fields.size());
}

} // namespace FieldRules
