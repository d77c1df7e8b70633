// The row editor's field rules and the byte-keeping field text.
#include "schedule/FieldRules.h"

#include "platform/Cp932.h"
#include "schedule/Numbers.h"

#include <algorithm>

namespace FieldRules {

namespace {

// A text that is no whole number reads as the fallback, which lies just above the range.
bool readsInRange(const QString& text, int fallback, int low, int high) {
    const std::optional<QByteArray> bytes = Cp932::encode(text);
    const int value = bytes ? Numbers::toIntDef(*bytes, fallback) : fallback;
    return value >= low && value <= high;
}

} // namespace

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

QString listName(ListNo list) {
    static const char* const names[] = {"日曜日", "月曜日", "火曜日",   "水曜日", "木曜日",
                                        "金曜日", "土曜日", "特別番組", "毎日"};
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
    const auto filled = std::count_if(fields.begin(), fields.end(), isFilled);
    return filled == 0 || filled == static_cast<long>(fields.size());
}

} // namespace FieldRules

namespace {

bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

int totalBytes(const std::vector<QByteArray>& chars, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from; i < to; ++i)
        n += static_cast<int>(chars[i].size());
    return n;
}

} // namespace

void FieldText::load(const QByteArray& bytes) {
    m_text.clear();
    m_bytes.clear();
    // One character at a time, so that each keeps its own bytes; a byte that starts no valid
    // character stands alone as U+FFFD.
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (isLeadByte(b) && i + 1 < bytes.size()) {
            const QByteArray pair = bytes.mid(i, 2);
            const std::optional<QString> c = Cp932::decode(pair);
            if (c && c->size() == 1) {
                m_text += *c;
                m_bytes.push_back(pair);
                i += 2;
                continue;
            }
        }
        const QByteArray single = bytes.mid(i, 1);
        const std::optional<QString> c = isLeadByte(b) ? std::nullopt : Cp932::decode(single);
        m_text += (c && c->size() == 1) ? *c : QString(QChar(QChar::ReplacementCharacter));
        m_bytes.push_back(single);
        ++i;
    }
    m_original = bytes;
    m_originalText = m_text;
    m_cursor = static_cast<int>(m_text.size());
}

void FieldText::clear() {
    m_text.clear();
    m_bytes.clear();
    m_cursor = 0;
}

QByteArray FieldText::bytes() const {
    if (m_text == m_originalText)
        return m_original;
    QByteArray out;
    for (const QByteArray& c : m_bytes)
        out += c;
    return out;
}

int FieldText::byteLength() const {
    return totalBytes(m_bytes, 0, m_bytes.size());
}

bool FieldText::edit(const QString& proposed) {
    const qsizetype common = std::min(m_text.size(), proposed.size());
    qsizetype prefix = 0;
    while (prefix < common && m_text[prefix] == proposed[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < common - prefix &&
           m_text[m_text.size() - 1 - suffix] == proposed[proposed.size() - 1 - suffix])
        ++suffix;
    const QString inserted = proposed.mid(prefix, proposed.size() - prefix - suffix);

    std::vector<QByteArray> insertedBytes;
    for (const QChar c : inserted) {
        const std::optional<QByteArray> e = Cp932::encode(QString(c));
        if (!e || e->isEmpty()) {
            m_cursor = static_cast<int>(prefix);
            return false;
        }
        insertedBytes.push_back(*e);
    }

    const auto keepEnd = static_cast<size_t>(m_text.size() - suffix);
    int length =
        totalBytes(m_bytes, 0, static_cast<size_t>(prefix)) + totalBytes(m_bytes, keepEnd, m_bytes.size());
    size_t fits = 0;
    while (fits < insertedBytes.size() && length + insertedBytes[fits].size() <= m_limit) {
        length += static_cast<int>(insertedBytes[fits].size());
        ++fits;
    }
    if (!insertedBytes.empty() && fits == 0) {
        m_cursor = static_cast<int>(prefix);
        return false;
    }

    std::vector<QByteArray> bytes(m_bytes.begin(), m_bytes.begin() + prefix);
    bytes.insert(bytes.end(), insertedBytes.begin(),
                 insertedBytes.begin() + static_cast<std::ptrdiff_t>(fits));
    bytes.insert(bytes.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(keepEnd), m_bytes.end());
    m_bytes = std::move(bytes);
    m_text = m_text.left(prefix) + inserted.left(static_cast<qsizetype>(fits)) + m_text.right(suffix);
    m_cursor = static_cast<int>(prefix + static_cast<qsizetype>(fits));
    return fits == insertedBytes.size();
}
