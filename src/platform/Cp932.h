// CP932 (Shift-JIS) text: the encoding of the settings file and every schedule cell.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Cp932 {

// Unicode -> CP932 bytes; nullopt when a character has no CP932 form.
std::optional<QByteArray> encode(const QString& text);

// Unicode -> CP932 bytes, one '?' for each character that has no CP932 form (a lone
// surrogate included), as a text from a Unicode file is read.
QByteArray encodeLossy(const QString& text);

// CP932 bytes -> Unicode; nullopt when the bytes are not valid CP932.
std::optional<QString> decode(const QByteArray& bytes);

// For display: valid sequences decoded, each invalid byte shown as U+FFFD.
QString decodeLossy(const QByteArray& bytes);

// Byte length of the text in CP932; nullopt when it has no CP932 form.
std::optional<int> byteLength(const QString& text);

// Whether a byte starts a two-byte character.
inline bool isLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Encodes a fixed program text (always representable); aborts in debug builds otherwise.
QByteArray fromUtf8Literal(const char* utf8);

} // namespace Cp932
