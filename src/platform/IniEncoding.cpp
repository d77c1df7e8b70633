// The settings file's encodings: byte order marks, UTF-16 and UTF-8 to and from UTF-16 units,
// and CP932 on the way.
#include "platform/IniEncoding.h"

#include "platform/Cp932.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <optional>

namespace IniEncoding {

namespace {

// The length is passed explicitly, so a NUL unit inside the text does not end it.
QString toQString(std::u16string_view units) {
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

} // namespace

Encoding encodingOf(const QByteArray& file) {
    const auto startsWith = [&file](const char* mark, qsizetype size) {
        return file.size() >= size &&
               std::memcmp(file.constData(), mark, static_cast<std::size_t>(size)) == 0;
    };
    // UTF-32LE's mark begins with UTF-16LE's FF FE, so the four-byte marks must be tested before
    // the two-byte ones. The sizes are given because these marks contain zero bytes.
    if (startsWith("\xFF\xFE\0\0", 4) || startsWith("\0\0\xFE\xFF", 4))
        return Encoding::Other;
    if (startsWith("\xFF\xFE", 2))
        return Encoding::Utf16Le;
    if (startsWith("\xFE\xFF", 2))
        return Encoding::Utf16Be;
    if (startsWith("\xEF\xBB\xBF", 3))
        return Encoding::Utf8;
    // An empty file or one too short for a mark ends here too, so the other encodings guarantee
    // that their mark's bytes are present.
    return Encoding::Cp932;
}

// encoding must be what encodingOf gave for this same file: the mark is skipped by its length
// without being checked again.
Decoded decodeFile(const QByteArray& file, Encoding encoding) {
    Decoded d;
    switch (encoding) {
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        // Place of the low byte within each pair. For UTF-16BE it is 1, so the bytes 30 42 give
        // 0x42 | 0x30 << 8 = 0x3042.
        const int low = encoding == Encoding::Utf16Le ? 0 : 1;
        // Rounds down: a 7-byte file has 2 units, and its last byte, at offset 6, goes to tail.
        const qsizetype count = (file.size() - 2) / 2;
        d.units.assign(static_cast<std::size_t>(count), u'\0');
        const auto* b = reinterpret_cast<const unsigned char*>(file.constData()) + 2;
        for (qsizetype i = 0; i < count; ++i)
            d.units[static_cast<std::size_t>(i)] =
                static_cast<char16_t>(b[2 * i + low] | (b[2 * i + 1 - low] << 8));
        d.tail = file.sliced(2 + 2 * count);
        break;
    }
    case Encoding::Utf8: {
        const QByteArrayView body = QByteArrayView(file).sliced(3);
        const QString text = QString::fromUtf8(body);
        d.units.assign(reinterpret_cast<const char16_t*>(text.utf16()),
                       static_cast<std::size_t>(text.size()));
        // A bad byte was read as U+FFFD, which encodes as EF BF BD, so the comparison fails and
        // applyAllTo refuses to write.
        d.exact = text.toUtf8() == body;
        break;
    }
    // Neither yields units; CP932 text is parsed directly from its bytes.
    case Encoding::Cp932:
    case Encoding::Other:
        d.exact = encoding == Encoding::Cp932;
        break;
    }
    return d;
}

// Only for the three Unicode encodings: any value other than Utf8 and Utf16Le is written as
// UTF-16BE. The UTF-8 branch leaves out tail, which decodeFile fills only for UTF-16.
QByteArray encodeFile(std::u16string_view units, const QByteArray& tail, Encoding encoding) {
    if (encoding == Encoding::Utf8)
        return QByteArray("\xEF\xBB\xBF", 3) + toQString(units).toUtf8();
    const int low = encoding == Encoding::Utf16Le ? 0 : 1;
    QByteArray out(2 + 2 * static_cast<qsizetype>(units.size()) + tail.size(), Qt::Uninitialized);
    out[low] = '\xFF';
    out[1 - low] = '\xFE';
    char* o = out.data() + 2;
    for (const char16_t u : units) {
        o[low] = static_cast<char>(u & 0xFF);
        o[1 - low] = static_cast<char>(u >> 8);
        o += 2;
    }
    std::copy(tail.cbegin(), tail.cend(), o);
    return out;
}

std::u16string unitsOf(const QByteArray& cp932) {
    const std::optional<QString> exact = Cp932::decode(cp932);
    const QString text = exact ? *exact : Cp932::decodeLossy(cp932);
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

QByteArray cp932Of(std::u16string_view units, qsizetype limit) {
    // Every unit gives at least one byte except in a surrogate pair, which gives one '?' for
    // two: this many units fill the limit, and the rest of a long text is never converted.
    const auto enough = static_cast<std::size_t>(2 * limit + 2);
    // With limit 4, enough is 10; if the tenth unit is a high surrogate, an eleventh is taken so
    // that the pair stays whole.
    if (units.size() > enough)
        units = units.substr(0, enough + (QChar::isHighSurrogate(units[enough - 1]) ? 1 : 0));
    QByteArray bytes = Cp932::encodeLossy(toQString(units));
    // Cuts by bytes, so a double-byte character across the limit keeps only its lead byte.
    if (bytes.size() > limit)
        bytes.truncate(limit);
    return bytes;
}

bool survivesCp932(std::u16string_view units) {
    // CP932 has nothing outside the BMP; otherwise the conversion stops at the first
    // character it cannot take.
    if (std::any_of(units.begin(), units.end(), [](char16_t u) { return QChar::isSurrogate(u); }))
        return false;
    const QString text = toQString(units);
    const std::optional<QByteArray> bytes = Cp932::encode(text);
    if (!bytes)
        return false;
    // Encoding alone proves too little: a character may map to bytes that decode to a different
    // one.
    const std::optional<QString> back = Cp932::decode(*bytes);
    return back && *back == text;
}

} // namespace IniEncoding
