// Sort keys, the stable sort of a list's data rows and the sort button's question.
#include "schedule/Sort.h"

#include "platform/Cp932.h"
#include "schedule/Numbers.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

namespace {

// Hour, minute or day: a whole number below 10 gets a leading "0", anything else stays as
// it is. A text that is no number counts as `notANumber`, which is not below 10.
QString numberPart(const QByteArray& cell, int notANumber) {
    const int n = Numbers::toIntDef(cell, notANumber);
    if (n < 10)
        return QLatin1Char('0') + QString::number(n);
    return Cp932::decodeLossy(cell);
}

} // namespace

QString sortKey(const ScheduleList& list, int row) {
    const auto text = [&](int column) { return Cp932::decodeLossy(list.cell(row, column)); };
    const auto time = [&](int column) { return numberPart(list.cell(row, column), 20); };

    QString key;
    QString sentinel = QStringLiteral("ＺＺ");
    switch (list.kind()) {
    case ListKind::Weekly:
        key = text(0) + time(1) + time(2);
        break;
    case ListKind::Special:
        key = numberPart(list.cell(row, 0), 40) + text(1) + time(2) + time(3);
        sentinel = QStringLiteral("99");
        break;
    case ListKind::Everyday:
        key = text(2) + time(3) + time(4);
        break;
    }
    return key.isEmpty() ? sentinel : key;
}

void SortGrid(ScheduleList& list) {
    SortGrid(list, QLocale::system());
}

void SortGrid(ScheduleList& list, const QLocale& locale) {
    std::array<QString, DataRows> keys;
    for (int i = 0; i < DataRows; ++i)
        keys[i] = sortKey(list, i + 1);

    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    std::array<int, DataRows> order; // indexes into keys
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(keys[a], keys[b]) < 0; });

    std::array<int, DataRows> newOrder;
    for (int i = 0; i < DataRows; ++i)
        newOrder[i] = order[i] + 1;
    list.moveRows(newOrder);
}

QString sortQuestion(ListNo list) {
    static const char* const listParts[] = {"日曜日の番組を", "月曜日の番組を", "火曜日の番組を",
                                            "水曜日の番組を", "木曜日の番組を", "金曜日の番組を",
                                            "土曜日の番組を", "特別番組を",     "毎日の番組を"};
    const QString order = list == SpecialList ? QStringLiteral("日付・時間順") : QStringLiteral("時間順");
    return QString::fromUtf8(listParts[std::clamp(list, FirstList, LastList) - 1]) + order +
           QStringLiteral("に並べ替えますか？");
}
