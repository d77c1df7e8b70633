// The number rules for texts typed by the user or stored in the settings file.
#include "schedule/Numbers.h"

#include <cstdint>

namespace Numbers {

int toIntDef(const QByteArray& text, int fallback) {
    const char* p = text.constData();
    const char* const end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Catches an empty text, blanks alone and a lone sign.
    if (p == end)
        return fallback;
    // Accumulated as a negative number so that INT32_MIN fits.
    std::int64_t value = 0;
    for (; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return fallback;
        value = value * 10 + (*p - '0');
        // Tested after each digit, so a text of any length cannot overflow the 64 bits. The bound
        // is one above INT32_MAX to let "-2147483648" through; the same digits without the minus
        // are turned away after the sign is applied.
        if (value > std::int64_t{INT32_MAX} + 1)
            return fallback;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return fallback;
    return static_cast<int>(value);
}

// "0x1F" gives 1 * 16 + 15 = 31. A bare "0x" is too short for the hexadecimal branch and gets the
// fallback from toIntDef, which stops at the 'x'; so does "-0x1F", as the prefix must come first.
int profileInt(const QByteArray& text, int fallback) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint64_t value = 0;
        for (qsizetype i = 2; i < text.size(); ++i) {
            const char c = text[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return fallback;
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > UINT32_MAX)
                return fallback;
        }
        // 32 bits of hexadecimal: 0xFFFFFFFF is -1.
        return static_cast<int>(static_cast<std::uint32_t>(value));
    }
    return toIntDef(text, fallback);
}

bool profileBool(const QByteArray& text, bool fallback) {
    // Any number except 0 is true, "-1" included; a word such as "true" is no number and gives the
    // fallback.
    return profileInt(text, fallback ? 1 : 0) != 0;
}

} // namespace Numbers
