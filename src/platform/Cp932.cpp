// CP932 conversion through glibc's iconv; the only place in the program that calls iconv.
#include "platform/Cp932.h"

#include <QtGlobal>
#include <cerrno>
#include <iconv.h>

namespace {

// One conversion descriptor per direction and thread, opened on first use; iconv_open
// costs far more than a conversion of a short text.
// Input goes to iconv in pieces of about this many bytes, cut between characters: after a
// character it cannot convert, glibc converts the piece again up to that point, so a long
// text full of such characters costs in proportion to the piece, not to the whole text.
constexpr size_t PieceBytes = 512;

class Converter {
public:
    enum class From { Utf8, Cp932 };

    Converter(const char* to, const char* from, From kind) : m_cd(iconv_open(to, from)), m_from(kind) {}
    ~Converter() {
        if (m_cd != invalid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    enum class Stop { Done, Invalid, Unavailable };

    // Converts as much of [in, in + inLeft) as it can into out; on Invalid, in points at the
    // first byte that could not be converted.
    Stop run(const char*& in, size_t& inLeft, QByteArray& out) {
        if (m_cd == invalid())
            return Stop::Unavailable;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        while (inLeft > 0) {
            char* o = buffer;
            size_t oLeft = sizeof buffer;
            char* i = const_cast<char*>(in);
            const size_t piece = pieceOf(in, inLeft);
            size_t pieceLeft = piece;
            const size_t r = iconv(m_cd, &i, &pieceLeft, &o, &oLeft);
            const int err = errno;
            in = i;
            inLeft -= piece - pieceLeft;
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - oLeft));
            if (r != static_cast<size_t>(-1))
                continue;
            if (err == E2BIG)
                continue;
            return Stop::Invalid; // EILSEQ, or EINVAL for a sequence cut off at the end
        }
        return Stop::Done;
    }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

    // The length of the next piece: all that is left when it is short, else about
    // PieceBytes, ending between two characters.
    size_t pieceOf(const char* in, size_t left) const {
        if (left <= PieceBytes)
            return left;
        if (m_from == From::Utf8) {
            size_t n = PieceBytes;
            while (n > 0 && (static_cast<unsigned char>(in[n]) & 0xC0) == 0x80)
                --n; // in[n], the next piece's first byte, must start a character
            return n > 0 ? n : PieceBytes;
        }
        size_t n = 0;
        while (n < PieceBytes) {
            n += Cp932::isLeadByte(static_cast<unsigned char>(in[n])) ? 2 : 1; // a lead byte and its trail
        }
        return n < left ? n : left;
    }

    iconv_t m_cd;
    From m_from;
};

Converter& toCp932() {
    thread_local Converter c("CP932", "UTF-8", Converter::From::Utf8);
    return c;
}

Converter& fromCp932() {
    thread_local Converter c("UTF-8", "CP932", Converter::From::Cp932);
    return c;
}

bool isAscii(const QByteArray& bytes) {
    for (const char ch : bytes)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    return true;
}

} // namespace

namespace Cp932 {

std::optional<QByteArray> encode(const QString& text) {
    if (!text.isValidUtf16())
        return std::nullopt; // a lone surrogate has no CP932 form
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8))
        return utf8;
    QByteArray out;
    out.reserve(utf8.size());
    const char* in = utf8.constData();
    size_t left = static_cast<size_t>(utf8.size());
    if (toCp932().run(in, left, out) != Converter::Stop::Done)
        return std::nullopt;
    return out;
}

QByteArray encodeLossy(const QString& text) {
    const QByteArray utf8 = text.toUtf8(); // a lone surrogate becomes U+FFFD, which has no form
    if (isAscii(utf8))
        return utf8;
    QByteArray out;
    out.reserve(utf8.size());
    const char* in = utf8.constData();
    size_t left = static_cast<size_t>(utf8.size());
    while (left > 0) {
        // Without a converter at all only ASCII passes.
        if (toCp932().run(in, left, out) == Converter::Stop::Done)
            break;
        const auto lead = static_cast<unsigned char>(*in);
        if (lead < 0x80) {
            out.append(static_cast<char>(lead));
            ++in;
            --left;
            continue;
        }
        // Skip the whole UTF-8 sequence of the character that has no form.
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length > left)
            length = left;
        out.append('?');
        in += length;
        left -= length;
    }
    return out;
}

std::optional<QString> decode(const QByteArray& bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QByteArray out;
    out.reserve(bytes.size() * 3 / 2);
    const char* in = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    if (fromCp932().run(in, left, out) != Converter::Stop::Done)
        return std::nullopt;
    return QString::fromUtf8(out);
}

QString decodeLossy(const QByteArray& bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    static const QByteArray replacement = QByteArrayLiteral("\xEF\xBF\xBD"); // U+FFFD in UTF-8
    QByteArray out;
    out.reserve(bytes.size() * 3 / 2);
    const char* in = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    for (;;) {
        const Converter::Stop stop = fromCp932().run(in, left, out);
        if (stop == Converter::Stop::Done)
            break;
        if (stop == Converter::Stop::Unavailable) {
            // No converter at all: show ASCII, mark the rest.
            for (; left > 0; ++in, --left)
                out.append(static_cast<unsigned char>(*in) < 0x80 ? QByteArray(in, 1) : replacement);
            break;
        }
        out.append(replacement);
        ++in;
        --left;
    }
    return QString::fromUtf8(out);
}

std::optional<int> byteLength(const QString& text) {
    const std::optional<QByteArray> bytes = encode(text);
    if (!bytes)
        return std::nullopt;
    return static_cast<int>(bytes->size());
}

QByteArray fromUtf8Literal(const char* utf8) {
    const QString text = QString::fromUtf8(utf8);
    if (std::optional<QByteArray> bytes = encode(text))
        return *bytes;
    Q_ASSERT_X(false, "Cp932::fromUtf8Literal", "program text without a CP932 form");
    // Release builds: keep what can be shown, one '?' per character that cannot.
    QByteArray out;
    for (const QChar ch : text)
        out.append(encode(QString(ch)).value_or(QByteArrayLiteral("?")));
    return out;
}

} // namespace Cp932
