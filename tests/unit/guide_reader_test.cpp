// The XMLTV reader: a real guide file, plain and gzip; each kind of bad input refused with its
// message; programmes that cannot be used left out and counted; times with their offsets.
#include "guide/XmltvReader.h"

#include "Gzip.h"
#include "TempDir.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// TIVOKET_TEST_DATA is a string literal from the build, joined to the path at compile time. The
// bytes come back unparsed, so tests can cut, pack or measure them.
QByteArray weekFile() {
    return TempDir::readBytes(QStringLiteral(TIVOKET_TEST_DATA "/guide/week.xml"));
}

// Expected times are written in UTC, in milliseconds since the epoch, so a programme at 19:00
// +0900 is compared with utc(..., 10, 0).
qint64 utc(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch();
}

QByteArray guideWith(const QByteArray& programmes) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv><channel "
           "id=\"a.jp\"><display-name>Ａ局</display-name></channel>" +
           programmes + "</tv>\n";
}

// A failed ASSERT returns from this helper only, so the calling test goes on to its next source.
// The sizes are asserted before the elements are indexed, because a short list would otherwise be
// read past its end.
void expectWeek(const GuideResult& r) {
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const Guide& g = r.guide;
    ASSERT_EQ(g.channels.size(), 2u);
    EXPECT_EQ(g.channels[0].name, u("ＮＨＫ総合１・東京")); // the first display-name
    ASSERT_EQ(g.programmes.size(), 4u);
    EXPECT_EQ(g.programmes[0].title, u("ニュース７"));
    EXPECT_EQ(g.programmes[0].start, utc(2027, 1, 4, 10, 0)); // 19:00 +0900
    EXPECT_EQ(g.programmes[0].stop, utc(2027, 1, 4, 10, 30));
    EXPECT_EQ(g.programmes[1].start, utc(2027, 1, 4, 10, 30)); // given in +0000
    EXPECT_EQ(g.programmes[1].title, u("クローズアップ現代～まちの図書館～"));
    // No stop: it ends where the next programme of its channel starts.
    EXPECT_EQ(g.programmes[2].stop, g.programmes[3].start);
    EXPECT_EQ(g.programmes[3].title, u("基礎英語")); // the Japanese title before the English one
    EXPECT_EQ(g.programmes[2].channel, 1);
    EXPECT_EQ(g.skipped(), 0);
}

TEST(XmltvReader, ReadsAGuideFilePlainGzipAndInConcatenatedMembers) {
    TempDir dir;
    const QByteArray xml = weekFile();
    TempDir::writeBytes(dir.file(QStringLiteral("week.xml.gz")), gzip(xml));
    expectWeek(Xmltv::readFile(QStringLiteral(TIVOKET_TEST_DATA "/guide/week.xml")));
    expectWeek(Xmltv::readFile(dir.file(QStringLiteral("week.xml.gz"))));
    // Gzip members placed one after another form one valid stream. The cut falls at a byte count,
    // not at an element boundary, so the reader has to join the unpacked parts before the XML
    // makes sense.
    const qsizetype half = xml.size() / 2;
    expectWeek(Xmltv::readBytes(gzip(xml.left(half)) + gzip(xml.mid(half))));
}

TEST(XmltvReader, ReportsProgressUpToTheEndAndStopsWhenCancelled) {
    QByteArray big = guideWith({});
    QByteArray programmes;
    // The descriptions alone come to 4000 × 200 = 800,000 bytes, enough input for progress to be
    // reported many times and for a cancel to land part way.
    for (int i = 0; i < 4000; ++i)
        programmes += "<programme start=\"20270104190000 +0900\" channel=\"a.jp\"><title>番組</title><desc>" +
                      QByteArray(200, 'x') + "</desc></programme>";
    big = guideWith(programmes);
    std::vector<int> seen;
    const GuideResult whole = Xmltv::readBytes(big, {nullptr, [&](int p) { seen.push_back(p); }});
    ASSERT_TRUE(whole.ok()) << whole.error.toStdString() << whole.cancelled;
    ASSERT_GT(seen.size(), 5u);
    // Equal neighbours pass, so a value may be reported twice, but progress must not go back. The
    // scale ends at 1000, which makes the 100 used for the cancel below one tenth of the way.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1000);

    std::atomic_bool cancel = false;
    // The flag is raised from inside the progress callback, so the cancel comes during the read
    // without depending on timing. What had been read by then is dropped: a cancelled result holds
    // no programmes.
    const GuideResult cut = Xmltv::readBytes(big, {&cancel, [&](int p) {
                                                       if (p > 100)
                                                           cancel = true;
                                                   }});
    EXPECT_TRUE(cut.cancelled);
    EXPECT_TRUE(cut.guide.programmes.empty());
}

TEST(XmltvReader, RefusesBadInputWithItsMessage) {
    const QByteArray week = weekFile();
    const QByteArray gz = gzip(week);
    // Flipping bits in bytes 20 to 59 keeps the length and the ten-byte fixed gzip header, so the
    // input is still recognised as gzip and fails as damaged, not as cut short. XOR with a
    // non-zero value changes each of these bytes. The write detaches this copy, leaving gz whole
    // for the cut case.
    QByteArray broken = gz;
    for (qsizetype i = 20; i < 60; ++i)
        broken[i] = static_cast<char>(broken[i] ^ 0x5a);
    struct Case {
        const char* what;
        QByteArray input;
        const char* message;
    };
    // Damaged and cut gzip have separate messages, as have wrong XML and XML that just ends. Both
    // ENTITY cases expect one message, because the declaration itself is refused: the first would
    // grow ten letters to 100 in b and 1,000 in c, the second would fetch from outside.
    const Case cases[] = {
        {"empty", "", "XML ではありません"},
        {"text", "hello, world\n", "XML ではありません"},
        {"html", "<!DOCTYPE html><html><body>404</body></html>",
         "XMLTV の番組表ではありません（最初の要素が <html> です）"},
        {"truncated", week.left(week.size() / 2), "番組表が途中で切れています"},
        {"cut gzip", gz.left(gz.size() / 2), "gzip の圧縮データが途中で切れています"},
        {"broken gzip", broken, "gzip の圧縮データが壊れています"},
        {"Shift_JIS bytes declared UTF-8",
         guideWith("<programme start=\"20270104190000\" "
                   "channel=\"a.jp\"><title>\x94\xd4\x91\x67</title></programme>"),
         "文字コードの宣言と中身が合いません"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"X-NONE\"?><tv/>",
         "文字コードの宣言と中身が合いません"},
        {"billion laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><tv><channel "
         "id=\"a.jp\"><display-name>&c;</display-name></channel></tv>",
         "実体（ENTITY）を宣言した番組表は読みません"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><tv>&x;</tv>",
         "実体（ENTITY）を宣言した番組表は読みません"},
        {"no programmes", guideWith({}), "番組表に番組がありません。"},
        {"only unusable programmes",
         guideWith("<programme start=\"x\" channel=\"a.jp\"><title>A</title></programme>"),
         "番組表に番組がありません。（読み飛ばした番組: 開始時刻の誤り 1 件）"},
        {"bad XML inside",
         guideWith("<programme start=\"20270104190000\" channel=\"a.jp\"><title>A</titel></programme>"),
         "番組表の XML に誤りがあります（2 行目"},
    };
    for (const Case& c : cases) {
        const GuideResult r = Xmltv::readBytes(c.input);
        EXPECT_FALSE(r.ok()) << c.what;
        // Only the beginning is compared, so a message may go on with details, such as what
        // follows the line number in the bad XML case.
        EXPECT_TRUE(r.error.startsWith(u(c.message))) << c.what << ": " << r.error.toStdString();
        // A refusal hands back no partial guide, even where a valid channel came before the error,
        // as in the inputs built by guideWith.
        EXPECT_TRUE(r.guide.programmes.empty() && r.guide.channels.empty()) << c.what;
    }
}

TEST(XmltvReader, RefusesWhatIsLargerThanTheCapPackedOrUnpacked) {
    const QByteArray week = weekFile();
    // One byte below the file's size, so the week file is over the cap by the smallest possible
    // amount. The message names 200 MB whatever cap is passed, since its text is fixed.
    const qint64 cap = week.size() - 1;
    EXPECT_EQ(Xmltv::readBytes(week, {nullptr, {}, cap}).error, u("番組表が大きすぎます（200 MB まで）。"));
    // A small gzip that unpacks beyond the cap is stopped at the cap.
    const QByteArray bomb = gzip(guideWith(QByteArray(8 * 1024 * 1024, ' ')));
    // Packed, the input is far below the 1 MiB cap used next, so only counting the unpacked bytes,
    // a little over 8 MiB, can cause the refusal.
    ASSERT_LT(bomb.size(), 64 * 1024);
    EXPECT_EQ(Xmltv::readBytes(bomb, {nullptr, {}, 1024 * 1024}).error,
              u("番組表が大きすぎます（200 MB まで）。"));
    TempDir dir;
    TempDir::writeBytes(dir.file(QStringLiteral("g.xml")), week);
    EXPECT_EQ(Xmltv::readFile(dir.file(QStringLiteral("g.xml")), {nullptr, {}, cap}).error,
              u("番組表が大きすぎます（200 MB まで）。"));
    EXPECT_TRUE(Xmltv::readFile(dir.file(QStringLiteral("none.xml"))).error.contains(u("を開けません")));
    EXPECT_EQ(Xmltv::readFile(dir.path()).error, dir.path() + u(" は番組表のファイルではありません。"));
    // Reading /dev/zero never reaches an end, so the path has to be refused for not being a
    // regular file. A folder gets the same message.
    EXPECT_EQ(Xmltv::readFile(QStringLiteral("/dev/zero")).error,
              u("/dev/zero は番組表のファイルではありません。"));
}

TEST(XmltvReader, LeavesOutProgrammesWithoutTitleStartOrChannelAndCountsThem) {
    // One programme is usable and four are not. A title of spaces counts as missing, like no title
    // element at all, which gives withoutTitle its 2. The dashed date is a bad start, and zz.jp is
    // not declared by guideWith.
    const GuideResult r = Xmltv::readBytes(guideWith(
        "<programme start=\"20270104190000 +0900\" channel=\"a.jp\"><title>残る</title></programme>"
        "<programme start=\"20270104200000 +0900\" channel=\"a.jp\"><title>  "
        "</title><desc>d</desc></programme>"
        "<programme start=\"20270104200000 +0900\" channel=\"a.jp\"><desc>no title</desc></programme>"
        "<programme start=\"2027-01-04 20:00\" channel=\"a.jp\"><title>時刻</title></programme>"
        "<programme start=\"20270104200000 +0900\" channel=\"zz.jp\"><title>局なし</title></programme>"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.guide.programmes.size(), 1u);
    EXPECT_EQ(r.guide.programmes[0].title, u("残る"));
    EXPECT_EQ(r.guide.withoutTitle, 2);
    EXPECT_EQ(r.guide.badStart, 1);
    EXPECT_EQ(r.guide.unknownChannel, 1);
    EXPECT_EQ(r.guide.skippedNote(),
              u("読み飛ばした番組: タイトルなし 2 件、開始時刻の誤り 1 件、定義のないチャンネル 1 件"));
}

TEST(XmltvReader, ReadsTimesWithTheirOwnOffsets) {
    struct Case {
        const char* text;
        // No value means that parseTime must refuse the text.
        std::optional<qint64> ms;
    };
    // The offset is subtracted to reach UTC, which can change the date: 21:00 -0500 is 02:00 the
    // next day, and 00:30 +0900 on 1 January 2027 is 15:30 on 31 December 2026. The space before
    // the offset is optional, but its four digits are not. Month 13, 30 February and hour 25 are
    // refused, not carried over.
    const Case cases[] = {
        {"20270104210000 +0900", utc(2027, 1, 4, 12, 0)},
        {"20270104210000 +0000", utc(2027, 1, 4, 21, 0)},
        {"20270104210000 -0500", utc(2027, 1, 5, 2, 0)},
        {"20270104210000+0530", utc(2027, 1, 4, 15, 30)},
        {"202701042100 +0900", utc(2027, 1, 4, 12, 0)}, // no seconds
        {"20270104210000", utc(2027, 1, 4, 21, 0)},     // no offset: UTC
        {"20270101003000 +0900", utc(2026, 12, 31, 15, 30)},
        {"2027010421", std::nullopt},
        {"20271304210000 +0900", std::nullopt},
        {"20270230210000 +0900", std::nullopt},
        {"20270104250000 +0900", std::nullopt},
        {"20270104210000 +09", std::nullopt},
        {"20270104210000 JST", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a parser that reports success without setting the
        // time is caught. After a refusal ms is not checked.
        qint64 ms = -1;
        const bool ok = Xmltv::parseTime(QString::fromLatin1(c.text), ms);
        EXPECT_EQ(ok, c.ms.has_value()) << c.text;
        if (c.ms) {
            EXPECT_EQ(ms, *c.ms) << c.text;
        }
    }
}

} // namespace
