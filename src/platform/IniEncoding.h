// The settings file's encodings: what its first bytes say (a byte order mark names UTF-16LE,
// UTF-16BE or UTF-8; anything else is the program's own CP932), a Unicode file's text as UTF-16
// units and back to the same bytes, and the program's CP932 names and values to and from those
// units. No INI rule is here (IniText).
#pragma once

#include <QByteArray>
#include <string>
#include <string_view>

namespace IniEncoding {

enum class Encoding {
    Cp932,
    Utf16Le, // FF FE, saved as "Unicode" by Windows editors
    Utf16Be, // FE FF, "Unicode big endian"
    Utf8,    // EF BB BF, "UTF-8" with its mark, as Windows Notepad saves it
    Other,   // UTF-32 of either order: neither read nor written
};

Encoding encodingOf(const QByteArray& file);

// A Unicode file's text after its mark, as UTF-16 units. tail: a lone byte at the end of a
// UTF-16 file (a cut file), kept aside. exact: the units give back the very bytes (false for
// UTF-8 that is not valid, whose bad bytes read as U+FFFD, and for UTF-32).
struct Decoded {
    std::u16string units;
    QByteArray tail;
    bool exact = true;
};
Decoded decodeFile(const QByteArray& file, Encoding encoding);

// The file of those units in a Unicode encoding (UTF-16LE, UTF-16BE or UTF-8), with its mark
// and the tail behind.
QByteArray encodeFile(std::u16string_view units, const QByteArray& tail, Encoding encoding);

// CP932 bytes (a name or a value of the program) as UTF-16 units; bytes that are not valid
// CP932 become U+FFFD.
std::u16string unitsOf(const QByteArray& cp932);

// The CP932 bytes of units, cut to at most limit bytes; a character CP932 has no form for
// becomes '?'. Only as many units are converted as can fill the limit.
QByteArray cp932Of(std::u16string_view units, qsizetype limit);

// Whether a text comes back the same through CP932 (no '?', no one-way mapping).
bool survivesCp932(std::u16string_view units);

} // namespace IniEncoding
