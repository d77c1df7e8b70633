// Settings files as Windows editors save them in Unicode: with the byte order mark of UTF-8,
// UTF-16LE or UTF-16BE. The schedule and the options read as from the program's own CP932
// file, and a save writes back in the file's own encoding, changing only the lines it writes.
#include "platform/Cp932.h"
#include "schedule/ScheduleStore.h"

#include "TempDir.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

struct Encoding {
    const char* name;
    QStringConverter::Encoding encoding;
};

void PrintTo(const Encoding& e, std::ostream* os) {
    *os << e.name;
}

// The text in the encoding, behind its byte order mark.
QByteArray fileOf(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// The bytes as text, when they are the encoding's byte order mark and nothing but whole,
// valid text in that encoding.
std::optional<QString> textOf(const QByteArray& bytes, QStringConverter::Encoding encoding) {
    const QByteArray bom = encoding == QStringConverter::Utf8      ? QByteArray("\xEF\xBB\xBF")
                           : encoding == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE")
                                                                   : QByteArray("\xFE\xFF");
    if (!bytes.startsWith(bom))
        return std::nullopt;
    QStringDecoder decoder(encoding,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(bom.size()));
    if (decoder.hasError() || fileOf(text, encoding) != bytes)
        return std::nullopt;
    return text;
}

// A hand-kept file: a note with a character CP932 has no form for, the first section right
// behind the mark, and the options at the end.
const QString handKept = QStringLiteral("[SUN]\r\n"
                                        "1-hh=9\r\n"
                                        "1-ti=ニュース\r\n"
                                        "2-ti=映画\U0001F3AC\r\n"
                                        "; 注記 \U0001F4FA\r\n"
                                        "[OPTION]\r\n"
                                        "min=5\r\n");

class UnicodeFile : public testing::TestWithParam<Encoding> {
protected:
    TempDir dir;
    QString path = dir.file(QStringLiteral("tivoket.INI"));
};

TEST_P(UnicodeFile, ReadsLikeTheProgramsOwnAndASavedEditKeepsEveryOtherLine) {
    const QStringConverter::Encoding encoding = GetParam().encoding;
    TempDir::writeBytes(path, fileOf(handKept, encoding));

    SettingsFile settings(path);
    Schedule schedule;
    ASSERT_TRUE(loadSchedule(settings, schedule));
    EXPECT_EQ(schedule.list(1).cell(1, 1), QByteArray("9"));
    EXPECT_EQ(schedule.list(1).cell(1, 3), Cp932::fromUtf8Literal("ニュース"));
    EXPECT_EQ(schedule.list(1).cell(2, 3), Cp932::fromUtf8Literal("映画") + "?");
    EXPECT_EQ(settings.readString("OPTION", "min", "10"), QByteArray("5"));

    // One row edited and the whole schedule saved, as the main window does.
    schedule.list(1).setCell(1, 3, Cp932::fromUtf8Literal("ドラマ"));
    saveSchedule(settings, QPoint(30, 30), schedule);

    const std::optional<QString> saved = textOf(TempDir::readBytes(path), encoding);
    ASSERT_TRUE(saved) << "the saved file is not whole in its own encoding";
    QStringList lines = saved->split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.count(QStringLiteral("[SUN]")), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("1-ti=ドラマ")));
    // Every line of the hand-kept file but the edited one is there, unchanged and in order
    // (the unchanged row with its character CP932 cannot hold included).
    QStringList expected = handKept.split(QStringLiteral("\r\n"));
    expected.removeAll(QStringLiteral("1-ti=ニュース"));
    expected.removeAll(QString());
    qsizetype at = 0;
    for (const QString& line : expected) {
        at = lines.indexOf(line, at);
        ASSERT_GE(at, 0) << line.toStdString();
    }

    // And it reads back as it was saved.
    Schedule again;
    ASSERT_TRUE(loadSchedule(settings, again));
    EXPECT_EQ(again.list(1).cell(1, 3), Cp932::fromUtf8Literal("ドラマ"));
    EXPECT_EQ(settings.readString("OPTION", "min", "10"), QByteArray("5"));
}

INSTANTIATE_TEST_SUITE_P(Encodings, UnicodeFile,
                         testing::Values(Encoding{"UTF8", QStringConverter::Utf8},
                                         Encoding{"UTF16LE", QStringConverter::Utf16LE},
                                         Encoding{"UTF16BE", QStringConverter::Utf16BE}));

// A file whose encoding cannot be written back whole is never written: the save fails with
// the settings error and the file keeps every byte.
TEST(UnicodeFileRefused, AFileThatCannotBeWrittenBackInItsOwnEncodingIsNotWritten) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 with bytes that are not UTF-8", QByteArray("\xEF\xBB\xBF[SUN]\r\n1-ti=\x83\x6A\r\n")},
        {"UTF-32LE", fileOf(QStringLiteral("[SUN]\r\n1-ti=x\r\n"), QStringConverter::Utf32LE)},
        {"UTF-32BE", fileOf(QStringLiteral("[SUN]\r\n1-ti=x\r\n"), QStringConverter::Utf32BE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.file(QStringLiteral("tivoket.INI"));
        TempDir::writeBytes(path, c.bytes);
        SettingsFile settings(path);
        Schedule schedule;
        loadSchedule(settings, schedule);
        EXPECT_THROW(saveSchedule(settings, QPoint(30, 30), schedule), SettingsWriteError);
        EXPECT_THROW(settings.writeString("OPTION", "min", "5"), SettingsWriteError);
        EXPECT_EQ(TempDir::readBytes(path), c.bytes);
    }
}

} // namespace
