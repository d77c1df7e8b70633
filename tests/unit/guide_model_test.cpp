// The guide's list and what a pick puts into a row: local times across offsets and
// daylight-saving changes, the current and next programmes first, days, search; the row's
// texts, byte cuts, the free row and the row that is there already.
#include "guide/GuideModel.h"
#include "guide/GuidePick.h"

#include "platform/Cp932.h"
#include "schedule/ScheduleList.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Epoch milliseconds for a UTC date and time, with month and day counted from 1. Tests that deal
// with time zones pass true instants; `entryAt` below passes wall-clock figures through it
// instead.
qint64 utc(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch();
}

// Gives the model an offset in seconds for any instant, instead of one fixed number, because the
// offset of Berlin or New York differs on either side of a clock change. The lambda holds its own
// copy of the zone, since the local `z` is gone by the time the model calls it.
UtcOffset zone(const char* id) {
    const QTimeZone z(id);
    return [z](qint64 ms) { return z.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)); };
}

// A programme's channel is an index into this list: 0 shows as ＮＨＫ総合 and 1 as テレビ東京. Any other
// index would point at no channel.
Guide twoChannels(std::vector<GuideProgramme> programmes) {
    Guide g;
    g.channels = {{QStringLiteral("a"), u("ＮＨＫ総合")}, {QStringLiteral("b"), u("テレビ東京")}};
    g.programmes = std::move(programmes);
    return g;
}

// Takes the length in minutes and stores an end instant, so 50 minutes adds 3,000,000 ms to the
// start.
GuideProgramme at(qint64 start, qint64 minutes, const char* title, int channel = 0) {
    return {start, start + minutes * 60000, u(title), channel};
}

// Flattens each row to one string with `|` between cells. Empty cells at the end are dropped, so a
// caption row shrinks to its text alone; empty cells at the front stay, so a row under a day
// caption starts with `|`.
QStringList rowsOf(const GuideModel& m) {
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < GuideModel::Columns; ++c)
            cells << m.index(r, c).data().toString();
        // The emptiness test has to come first: a row with no text at all loses all its cells, and
        // `back()` on an empty list is undefined.
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.pop_back();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

TEST(GuideModel, ListsWhatHasNotEndedCurrentAndNextFirstThenByDay) {
    // The first programme ended at 12:00 UTC, ten minutes before this, so it must not be listed.
    // The ニュース one runs from 12:00 to 12:50 and is on the air.
    const qint64 now = utc(2027, 1, 4, 12, 10); // 21:10 in Tokyo, Monday
    GuideModel m;
    m.setGuide(twoChannels({
                   at(utc(2027, 1, 4, 11, 0), 60, "終わった"),
                   at(utc(2027, 1, 4, 12, 0), 50, "ニュース"),
                   at(utc(2027, 1, 4, 12, 50), 60, "ドラマ"),
                   at(utc(2027, 1, 4, 14, 0), 60, "深夜"),
                   at(utc(2027, 1, 4, 15, 30), 30, "あさ"),
                   at(utc(2027, 1, 4, 13, 0), 30, "つぎ", 1),
                   at(utc(2027, 1, 4, 16, 0), 30, "そのあと", 1),
               }),
               now, zone("Asia/Tokyo"));
    // Channel 1 has nothing on the air, so its first coming programme still counts as its next.
    // Rows in the first group carry the day in their time cell, as no date stands above them. The
    // others are grouped by local date: 14:00 UTC is 23:00 on Monday, while 15:30 UTC is already
    // 00:30 on Tuesday.
    EXPECT_EQ(rowsOf(m), (QStringList{
                             u("放送中と次の番組"),
                             u("放送中|4日 21:00|21:50|ＮＨＫ総合|ニュース"),
                             u("次|4日 21:50|22:50|ＮＨＫ総合|ドラマ"),
                             u("次|4日 22:00|22:30|テレビ東京|つぎ"),
                             u("1月4日（月）"),
                             u("|23:00|00:00|ＮＨＫ総合|深夜"),
                             u("1月5日（火）"),
                             u("|00:30|01:00|ＮＨＫ総合|あさ"),
                             u("|01:00|01:30|テレビ東京|そのあと"),
                         }));
    EXPECT_EQ(m.captionRows(), (std::vector<int>{0, 4, 6}));
    // A caption row has no entry behind it, so callers must test the pointer before using it.
    EXPECT_EQ(m.entryAt(0), nullptr);
    ASSERT_NE(m.entryAt(5), nullptr);
    EXPECT_EQ(m.entryAt(5)->title, u("深夜"));
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsSelectable);
    // Nine rows less three captions; the ended programme is not counted.
    EXPECT_EQ(m.programmeCount(), 6);

    m.clear();
    EXPECT_EQ(m.rowCount(), 0);
}

TEST(GuideModel, GivesTheWallClockTimeTheCheckMeets) {
    struct Case {
        const char* zone;
        qint64 start;
        const char* local;
    };
    // New York changes at 07:00 UTC, so 07:15 UTC already has the offset of -4 hours and reads
    // 03:15. Kolkata, at +5:30, would go wrong if offsets were rounded to whole hours.
    const Case cases[] = {
        {"Asia/Tokyo", utc(2027, 1, 4, 12, 0), "2027-01-04 21:00"},
        {"Asia/Tokyo", utc(2027, 1, 4, 15, 5), "2027-01-05 00:05"}, // the next day
        {"UTC", utc(2027, 1, 4, 12, 0), "2027-01-04 12:00"},
        // Berlin springs forward at 01:00 UTC: 02:30 +0100, in the skipped hour, is 03:30.
        {"Europe/Berlin", utc(2027, 3, 28, 1, 30), "2027-03-28 03:30"},
        {"Europe/Berlin", utc(2027, 3, 28, 0, 30), "2027-03-28 01:30"},
        // It falls back at 01:00 UTC: 02:30 comes twice.
        {"Europe/Berlin", utc(2027, 10, 31, 0, 30), "2027-10-31 02:30"},
        {"Europe/Berlin", utc(2027, 10, 31, 1, 30), "2027-10-31 02:30"},
        {"America/New_York", utc(2027, 3, 14, 7, 15), "2027-03-14 03:15"},
        {"Asia/Kolkata", utc(2027, 1, 4, 12, 0), "2027-01-04 17:30"},
    };
    for (const Case& c : cases) {
        GuideModel m;
        // "Now" is one minute before the start, which makes the only programme the next one: row 0
        // is the caption and row 1 the entry.
        m.setGuide(twoChannels({at(c.start, 30, "x")}), c.start - 60000, zone(c.zone));
        ASSERT_NE(m.entryAt(1), nullptr) << c.zone;
        const GuideEntry& e = *m.entryAt(1);
        EXPECT_EQ(QStringLiteral("%1 %2:%3")
                      .arg(e.localDate().toString(Qt::ISODate))
                      .arg(e.localHour(), 2, 10, QLatin1Char('0'))
                      .arg(e.localMinute(), 2, 10, QLatin1Char('0')),
                  u(c.local))
            << c.zone << " " << c.local;
    }
    // The machine's own zone, as the reminder check reads it (the tests run in Tokyo).
    EXPECT_EQ(localTimeOffset()(utc(2027, 1, 4, 12, 0)), 9 * 3600);
}

TEST(GuideModel, SearchFindsTitleAndChannelWhateverTheWidthOrKana) {
    const qint64 start = utc(2027, 1, 5, 3, 0);
    GuideModel m;
    // "Now" is two hours before the first start, so nothing is on the air and each channel
    // contributes one next programme.
    m.setGuide(twoChannels({
                   at(start, 30, "ＮＨＫニュース７"),
                   at(start + 3600000, 30, "ﾄﾞﾗﾏ 相棒"),
                   at(start + 7200000, 30, "きょうの料理"),
                   at(start + 9000000, 30, "Basic English", 1),
               }),
               start - 7200000, zone("Asia/Tokyo"));
    struct Case {
        const char* search;
        QStringList titles;
    };
    // Both sides have to be folded to a common form. In ﾄﾞﾗﾏ the voicing mark is a character of
    // its own, so ﾄ and ﾞ must be joined before ドラマ can match. A search of spaces only filters
    // nothing; Basic English then comes second although it starts last, being its channel's next
    // programme.
    const Case cases[] = {
        {"nhk", {u("ＮＨＫニュース７"), u("ﾄﾞﾗﾏ 相棒"), u("きょうの料理")}}, // the channel is ＮＨＫ総合
        {"ニュース7", {u("ＮＨＫニュース７")}},
        {"ドラマ", {u("ﾄﾞﾗﾏ 相棒")}},
        {"相棒", {u("ﾄﾞﾗﾏ 相棒")}},
        {"キョウ", {u("きょうの料理")}},
        {"ＥＮＧＬＩＳＨ", {u("Basic English")}},
        {"テレビ東京", {u("Basic English")}},
        {"総合", {u("ＮＨＫニュース７"), u("ﾄﾞﾗﾏ 相棒"), u("きょうの料理")}},
        // The next one of each channel first.
        {"  ", {u("ＮＨＫニュース７"), u("Basic English"), u("ﾄﾞﾗﾏ 相棒"), u("きょうの料理")}},
        {"ない番組", {}},
    };
    for (const Case& c : cases) {
        // One model serves all cases, so a new filter must search the whole guide again. If it
        // narrowed the previous result, ドラマ would find nothing after ニュース7.
        m.setFilter(u(c.search));
        QStringList titles;
        for (int r = 0; r < m.rowCount(); ++r)
            if (const GuideEntry* e = m.entryAt(r))
                titles << e->title;
        EXPECT_EQ(titles, c.titles) << c.search;
        if (c.titles.isEmpty()) {
            EXPECT_EQ(m.rowCount(), 0) << "a group with nothing found shows no caption";
        }
    }
}

// Builds an entry without a model. `localStart` holds the wall-clock time written as if it were
// UTC, so no offset is applied and hour 21 reads back as 21.
GuideEntry entryAt(int hour, int minute, const char* title) {
    // The entry keeps only a pointer to the channel name, so the string must outlive this
    // function; hence `static`.
    static const QString channel = u("ＢＳ");
    GuideEntry e;
    e.localStart = utc(2027, 1, 6, hour, minute); // a Wednesday, the 6th
    e.title = u(title);
    e.channel = &channel;
    return e;
}

TEST(GuidePick, FillsTheRowAsTheEditorOffersItsTexts) {
    struct Case {
        int hour, minute;
        const char* ap;
        const char* hh;
        const char* mm;
    };
    // The hours run from 0 to 11 in each half, so noon is PM 0, not PM 12. Hours have no leading
    // zero but minutes do: 13:07 gives PM, 1, 07.
    const Case cases[] = {
        {0, 5, "AM", "0", "05"},  {9, 30, "AM", "9", "30"}, {11, 59, "AM", "11", "59"},
        {12, 0, "PM", "0", "00"}, {13, 7, "PM", "1", "07"}, {23, 45, "PM", "11", "45"},
    };
    for (const Case& c : cases) {
        const GuidePick::RowTexts row = GuidePick::rowFor(entryAt(c.hour, c.minute, "番組"), 4);
        EXPECT_EQ(row.ap, c.ap) << c.hour;
        EXPECT_EQ(row.hh, c.hh) << c.hour;
        EXPECT_EQ(row.mm, c.mm) << c.minute;
        EXPECT_EQ(row.ti, Cp932::fromUtf8Literal("番組"));
        EXPECT_EQ(row.ch, Cp932::fromUtf8Literal("ＢＳ"));
        // A weekday list leaves these three texts empty; the Special and Everyday lists below fill
        // them.
        EXPECT_TRUE(row.da.isEmpty() && row.fr.isEmpty() && row.en.isEmpty());
    }
    const GuideEntry e = entryAt(21, 0, "番組");
    EXPECT_EQ(GuidePick::listFor(GuidePick::Choice::Weekday, e), 4); // Wednesday
    EXPECT_EQ(GuidePick::listFor(GuidePick::Choice::Special, e), SpecialList);
    EXPECT_EQ(GuidePick::listFor(GuidePick::Choice::Everyday, e), EverydayList);
    EXPECT_EQ(GuidePick::rowFor(e, SpecialList).da, "6");
    // The range is 月 to 金 whatever day the entry falls on, here a Wednesday.
    const GuidePick::RowTexts everyday = GuidePick::rowFor(e, EverydayList);
    EXPECT_EQ(everyday.fr, Cp932::fromUtf8Literal("月"));
    EXPECT_EQ(everyday.en, Cp932::fromUtf8Literal("金"));
    EXPECT_TRUE(everyday.da.isEmpty());
}

TEST(GuidePick, CutsToTheByteLimitBetweenCharacters) {
    struct Case {
        QString text;
        int limit;
        QByteArray bytes;
    };
    // The limit counts CP932 bytes after conversion, not characters: five full-width characters
    // fill 10 bytes, as do ten half-width kana. A character without a CP932 form becomes a single
    // `?`, even 🈑, which takes two UTF-16 units. The literal with `\x88` is split before `b`
    // because the hex escape would otherwise take in that letter.
    const Case cases[] = {
        {QString(23, QChar(0x756A)), 44,
         Cp932::fromUtf8Literal("番").repeated(22)}, // 46 bytes → 22 characters
        {u("a") + QString(22, QChar(0x756A)), 44,
         "a" + Cp932::fromUtf8Literal("番").repeated(21)}, // 43: the next would split
        {u("ＮＨＫ総合１・東京"), 10, Cp932::fromUtf8Literal("ＮＨＫ総合")},
        {u("ｱｲｳｴｵｶｷｸｹｺｻ"), 10, Cp932::fromUtf8Literal("ｱｲｳｴｵｶｷｸｹｺ")},   // half-width kana: one byte each
        {u("ニュース🈑"), 44, Cp932::fromUtf8Literal("ニュース") + "?"}, // no CP932 form
        {u("a\xEC\x95\x88"
           "b"),
         44, "a?b"},
        {u("旅\xE3\x80\x9C京都"), 44, Cp932::fromUtf8Literal("旅～京都")}, // the JIS wave dash
        {u("短い"), 44, Cp932::fromUtf8Literal("短い")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuidePick::cp932Cut(c.text, c.limit), c.bytes) << c.text.toStdString();
    // This title has 24 full-width characters, 48 bytes, so `rowFor` itself has to apply the cut.
    const QByteArray title =
        GuidePick::rowFor(entryAt(1, 0, "クローズアップ現代＋「まちの図書館は変わるのか」"), 1).ti;
    EXPECT_LE(title.size(), 44);
    EXPECT_TRUE(Cp932::decode(title).has_value()); // never half a character
}

TEST(GuidePick, FindsTheFreeRowAndTheRowThatHoldsTheProgramme) {
    ScheduleList monday(2);
    // Row 1 used, row 2 holds only a channel (an empty row), row 3 used with "05" written "5".
    const auto put = [&](int row, const char* ap, const char* hh, const char* mm, const char* ti) {
        // Columns 0 to 3 take the half of the day, hour, minute and title; column 4, set
        // separately below, is the channel. Titles are stored as CP932 bytes, the form `rowFor`
        // produces.
        monday.setCell(row, 0, ap);
        monday.setCell(row, 1, hh);
        monday.setCell(row, 2, mm);
        monday.setCell(row, 3, Cp932::fromUtf8Literal(ti));
    };
    put(1, "PM", "9", "00", "ニュース");
    monday.setCell(2, 4, "NHK");
    put(3, "PM", "09", "5", "ドラマ");
    EXPECT_EQ(GuidePick::firstEmptyRow(monday), 2);

    const GuidePick::RowTexts drama = GuidePick::rowFor(entryAt(21, 5, "ドラマ"), 2);
    // The pick gives "9" and "05" where the row has "09" and "5", so times match by value, not by
    // spelling. The row has no channel while the pick has ＢＳ, so the channel plays no part in the
    // match.
    EXPECT_EQ(GuidePick::sameRow(monday, drama), 3);
    EXPECT_EQ(GuidePick::sameRow(monday, drama, 3), std::nullopt); // the row being filled itself
    EXPECT_EQ(GuidePick::sameRow(monday, GuidePick::rowFor(entryAt(21, 5, "ドラマ２"), 2)), std::nullopt);
    EXPECT_EQ(GuidePick::sameRow(monday, GuidePick::rowFor(entryAt(9, 5, "ドラマ"), 2)), std::nullopt); // AM

    // Overwrites the rows above and fills the rest, up to the last row, which leaves no free one.
    for (int row = 1; row <= DataRows; ++row)
        put(row, "AM", "1", "00", "x");
    EXPECT_EQ(GuidePick::firstEmptyRow(monday), std::nullopt);
    EXPECT_EQ(GuidePick::fullListMessage(2),
              u("月曜日のリストは一杯です。\n空いた行がないので、番組を追加できません。"));

    // The Special list: the same programme on another day is another row.
    ScheduleList special(SpecialList);
    const GuidePick::RowTexts sixth = GuidePick::rowFor(entryAt(21, 0, "特番"), SpecialList);
    // Each of these fields has a column in the Special list, which the dereference of `columnOf`
    // relies on.
    for (const Field f : {Field::da, Field::ap, Field::hh, Field::mm, Field::ti})
        special.setCell(1, *columnOf(ListKind::Special, f), sixth.text(f));
    EXPECT_EQ(GuidePick::sameRow(special, sixth), 1);
    // Only the day differs from the stored row, so the mismatch can come from nothing else.
    GuidePick::RowTexts seventh = sixth;
    seventh.da = "7";
    EXPECT_EQ(GuidePick::sameRow(special, seventh), std::nullopt);
}

} // namespace
