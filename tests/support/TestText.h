// Test texts in the program's own encoding, CP932, as the settings file and the schedule's
// cells hold them.
#pragma once

#include "platform/Cp932.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <optional>

// The CP932 bytes of a text written in UTF-8. A character without a CP932 form fails the test
// that uses it instead of turning into '?' unseen.
inline QByteArray sjis(const char* utf8) {
    const std::optional<QByteArray> bytes = Cp932::encode(QString::fromUtf8(utf8));
    EXPECT_TRUE(bytes.has_value()) << "no CP932 form: " << utf8;
    return bytes.value_or(QByteArray());
}

// n times 漢: two bytes each in CP932, for byte limits.
inline QString kanji(int n) {
    return QString(n, QChar(0x6F22));
}

// The same text as a file saved as "Unicode" on Windows: UTF-16LE behind the BOM FF FE.
inline QByteArray utf16File(const QString& text) {
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}
