// The byte-keeping text of an editor field.
#include "schedule/FieldText.h"

#include "platform/Cp932.h"

#include <optional>

namespace {

using Cp932::isLeadByte;

// Sums over the half-open range from..to; edit() calls it once for each of the two parts it keeps.
int totalBytes(const std::vector<QByteArray>& chars, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from; i < to; ++i)
        n += static_cast<int>(chars[i].size());
    return n;
}

} // namespace

// Pushes one m_bytes entry for each UTF-16 unit added to m_text, so one index serves both. edit()
// cuts the two at the same places and depends on this.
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
            // A pair that decodes to more than one unit would break the one-to-one match, so it is
            // not taken as a pair.
            if (c && c->size() == 1) {
                m_text += *c;
                m_bytes.push_back(pair);
                i += 2;
                continue;
            }
        }
        // Only one byte is consumed here, so the byte after a failed lead byte is examined afresh
        // and may still be a character of its own.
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

// The loaded original stays, so typing the loaded text again after a clear brings back its exact
// bytes.
void FieldText::clear() {
    m_text.clear();
    m_bytes.clear();
    m_cursor = 0;
}

// Compares texts, not edit history: a character with a duplicate code that is deleted and retyped
// gets its stored code back once the whole text matches again.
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

// Finds the one changed stretch by comparing both ends: from "abcd" to "abXd" the prefix is 2, the
// suffix 1, and "X" replaces "c".
bool FieldText::edit(const QString& proposed) {
    const qsizetype common = std::min(m_text.size(), proposed.size());
    qsizetype prefix = 0;
    while (prefix < common && m_text[prefix] == proposed[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The bound keeps suffix and prefix from overlapping: for "aa" to "aaa" the prefix takes 2,
    // the suffix 0, and one "a" is inserted.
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
    // Counting starts from the kept bytes without the replaced ones. With a limit of 10 and 8
    // bytes kept, two double-byte characters give fits = 1. The loop stops at the first that does
    // not fit, even if a narrower one follows.
    while (fits < insertedBytes.size() && length + insertedBytes[fits].size() <= m_limit) {
        length += static_cast<int>(insertedBytes[fits].size());
        ++fits;
    }
    // A pure deletion has nothing inserted and passes, so a loaded text above the limit can still
    // be shortened.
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
