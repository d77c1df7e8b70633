// Reading numbers from texts, the one conversion used everywhere.
#pragma once

#include <QByteArray>

namespace Numbers {

// A whole decimal number: leading blanks and one sign allowed, at least one digit, nothing
// after the digits, within 32 bits. Anything else gives the fallback.
int toIntDef(const QByteArray& text, int fallback);

// The settings file's integer rule: a text longer than 2 characters beginning with "0x" or
// "0X" is hexadecimal, otherwise decimal as above; anything else gives the fallback.
int profileInt(const QByteArray& text, int fallback);

// The settings file's boolean rule: read as profileInt with 1 or 0 as fallback; true when not 0.
bool profileBool(const QByteArray& text, bool fallback);

} // namespace Numbers
