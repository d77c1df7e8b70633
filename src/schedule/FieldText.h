// The byte-exact text of an edit field over CP932 bytes, without widgets.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The text of one editor field, kept together with the CP932 bytes it came from. Every
// character the user has not touched keeps its original bytes, including bytes that are not
// valid CP932 (shown as U+FFFD, one per byte) and CP932's duplicate codes, so a field comes
// back byte for byte wherever the user changed nothing.
class FieldText {
public:
    explicit FieldText(int byteLimit) : m_limit(byteLimit) {}

    // Replaces the whole field by stored bytes; no limit applies to them.
    void load(const QByteArray& bytes);
    void clear();

    const QString& text() const { return m_text; }
    QByteArray bytes() const;
    int byteLength() const;

    // Applies a change the user made, from text() to `proposed`. A change that brings in a
    // character CP932 cannot hold is refused as a whole; an insertion that would pass the
    // byte limit is cut to fit, on a character boundary; an insertion of which nothing fits is
    // refused. Deleting always stands. Returns true when `proposed` stands as it is; otherwise
    // text() holds what stands instead and cursor() where the caret belongs.
    bool edit(const QString& proposed);
    int cursor() const { return m_cursor; }

private:
    int m_limit;
    QString m_text;
    std::vector<QByteArray> m_bytes; // the bytes of each character of m_text
    QByteArray m_original;
    QString m_originalText;
    int m_cursor = 0;
};
