// The nine lists: their tables, the list model, and loading and saving them whole.
#include "schedule/ScheduleStore.h"

#include "FileChecks.h"
#include "TempDir.h"
#include "platform/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The file's layout, written out here on its own so that the code's tables are checked.
struct ListLayout {
    const char* section;
    const char* tab;
    ListKind kind;
    // In column order: the index is the grid column, and the name is the part after the dash in
    // the file's keys, so "ti" at index 3 of a weekly list gives "1-ti" for row 1, column 3.
    std::vector<const char*> fields;
    std::vector<const char*> captions;
};

// One entry per list in list-number order, so callers look up list n at index n - 1: SUN is list 1
// and index 0, SPC list 8 and index 7, EVD list 9 and index 8. Inserting or reordering an entry
// shifts every expectation built on it, allKeys() included. The tables are static, so the returned
// reference stays valid.
const std::vector<ListLayout>& layouts() {
    static const std::vector<const char*> weekly{"ap", "hh", "mm", "ti", "ch"};
    static const std::vector<const char*> weeklyCaptions{"A/P", "時", "分", "番組タイトル", "ＣＨ"};
    static const std::vector<ListLayout> all = {
        {"SUN", "SUN", ListKind::Weekly, weekly, weeklyCaptions},
        {"MON", "MON", ListKind::Weekly, weekly, weeklyCaptions},
        {"TUE", "TUE", ListKind::Weekly, weekly, weeklyCaptions},
        {"WED", "WED", ListKind::Weekly, weekly, weeklyCaptions},
        {"THU", "THU", ListKind::Weekly, weekly, weeklyCaptions},
        {"FRI", "FRI", ListKind::Weekly, weekly, weeklyCaptions},
        {"SAT", "SAT", ListKind::Weekly, weekly, weeklyCaptions},
        {"SPC",
         "Special",
         ListKind::Special,
         {"da", "ap", "hh", "mm", "ti", "ch"},
         {"日", "A/P", "時", "分", "番組タイトル", "ＣＨ"}},
        {"EVD",
         "Everyday",
         ListKind::Everyday,
         {"fr", "en", "ap", "hh", "mm", "ti", "ch"},
         {"自", "至", "A/P", "時", "分", "番組タイトル", "ＣＨ"}},
    };
    return all;
}

TEST(ScheduleTypes, ListsHaveTheirKindsSectionsColumnsAndCaptions) {
    for (ListNo n = FirstList; n <= LastList; ++n) {
        const ListLayout& l = layouts()[static_cast<std::size_t>(n - 1)];
        // Puts the section name into each failure message of this round; without it a failed
        // column would not say which of the nine lists it belongs to.
        SCOPED_TRACE(l.section);
        EXPECT_EQ(kindOf(n), l.kind);
        EXPECT_STREQ(sectionOf(n), l.section);
        EXPECT_STREQ(tabCaptionOf(n), l.tab);
        // Fatal, because the loop below runs to columnCount(n) and indexes the expected vectors
        // with it: a list with more columns than expected would read past their end.
        ASSERT_EQ(columnCount(n), static_cast<int>(l.fields.size()));
        const std::vector<Field>& fields = fieldsOf(l.kind);
        for (int c = 0; c < columnCount(n); ++c) {
            EXPECT_STREQ(fieldName(fields[static_cast<std::size_t>(c)]),
                         l.fields[static_cast<std::size_t>(c)]);
            // The reverse lookup must agree with the order of fieldsOf(): the field found at
            // column c has to lead back to c.
            EXPECT_EQ(columnOf(l.kind, fields[static_cast<std::size_t>(c)]), c);
            EXPECT_STREQ(headerCaption(l.kind, c), l.captions[static_cast<std::size_t>(c)]);
            // The header cell's bytes, written out in the code, are the caption's own.
            EXPECT_EQ(headerCaptionCp932(l.kind, c),
                      Cp932::fromUtf8Literal(l.captions[static_cast<std::size_t>(c)]));
        }
    }
    // A field that a kind lacks gives no column at all rather than a number. A 0 here would be
    // mistaken for a real column, since column 0 exists in each kind.
    EXPECT_EQ(columnOf(ListKind::Weekly, Field::da), std::nullopt);
    EXPECT_EQ(columnOf(ListKind::Special, Field::fr), std::nullopt);
    EXPECT_EQ(columnOf(ListKind::Everyday, Field::da), std::nullopt);
    // Pins the enumerator's numeric value, so that reordering the enum fails here even though the
    // comparisons by name above would still hold.
    EXPECT_EQ(static_cast<int>(ListKind::Everyday), 3);
}

TEST(ScheduleListModel, CellsHoldBytesAndTheViewSeesEveryChange) {
    ScheduleList list(SpecialList);
    // Row 0 is the header and rows 1 to 10 hold data, hence 11. The last cell is then (10, 5), and
    // a cell that was not set reads as empty bytes.
    EXPECT_EQ(list.rowCount(), 11);
    EXPECT_EQ(list.columnCount(), 6);
    EXPECT_EQ(list.cell(10, 5), QByteArray());

    std::vector<QModelIndex> changed;
    // Records the start of each change and requires start and end to be the same index, so setting
    // one cell must announce that cell alone.
    QObject::connect(&list, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         changed.push_back(from);
                         EXPECT_EQ(from, to);
                     });
    // The first two bytes are one CP932 character, 番, and 0xFF is no character there. The length
    // is given outright, so exactly these three bytes go in.
    const QByteArray bad("\x94\xD4\xFF", 3);
    list.setCell(3, 4, bad);
    EXPECT_EQ(list.cell(3, 4), bad);
    // Fatal, since changed[0] below would be read from an empty vector if no signal had come.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], list.index(3, 4));
    // The default role decodes for display: 番, then U+FFFD (EF BF BD in UTF-8) for the byte that
    // could not be decoded. The user role hands back the three stored bytes, so a broken cell can
    // be shown without being altered.
    EXPECT_EQ(list.data(list.index(3, 4)).toString(), QString::fromUtf8("番\xEF\xBF\xBD"));
    EXPECT_EQ(list.data(list.index(3, 4), Qt::UserRole).toByteArray(), bad);

    // Connected just before writeHeader(), so the count covers that call only: one signal for each
    // of the special list's six columns.
    int headerChanges = 0;
    QObject::connect(&list, &QAbstractItemModel::headerDataChanged, [&] { ++headerChanges; });
    list.writeHeader();
    EXPECT_EQ(list.data(list.index(0, 4)).toString(), QString::fromUtf8("番組タイトル"));
    EXPECT_EQ(list.cell(0, 0), Cp932::fromUtf8Literal("日"));
    // The captions name the columns (what a screen reader says), the numbers 1..10 the rows.
    EXPECT_EQ(headerChanges, 6);
    EXPECT_EQ(list.headerData(4, Qt::Horizontal).toString(), QString::fromUtf8("番組タイトル"));
    EXPECT_EQ(list.headerData(5, Qt::Horizontal).toString(), QString::fromUtf8("ＣＨ"));
    EXPECT_EQ(list.headerData(1, Qt::Vertical).toString(), QStringLiteral("1"));
    EXPECT_EQ(list.headerData(10, Qt::Vertical).toString(), QStringLiteral("10"));
    // Row 0 has no number because it is the header itself, and column 6 lies one past the last
    // column, 5. Both must give an invalid value rather than a caption or "0".
    EXPECT_FALSE(list.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(list.headerData(6, Qt::Horizontal).isValid());
}

TEST(ScheduleListModel, MovingRowsMovesWholeRowsAndLeavesTheHeader) {
    ScheduleList list(EverydayList);
    list.writeHeader();
    // Each cell gets a value of its own: with seven columns, row * 10 + c cannot collide, so row 3
    // column 4 holds "34" and row 4 column 0 holds "40". A cell that ended up in the wrong row or
    // column is therefore recognisable.
    for (int row = 1; row <= DataRows; ++row)
        for (int c = 0; c < list.columns(); ++c)
            list.setCell(row, c, QByteArray::number(row * 10 + c));
    int fullChanges = 0;
    QObject::connect(&list, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         // Counts just the signals that span the whole data area, (1, 0) to (10,
                         // 6). The header row is outside it, as a move must not touch row 0.
                         if (from == list.index(1, 0) && to == list.index(10, 6))
                             ++fullChanges;
                     });
    // Entry i names the old row that goes to row i + 1. Here old row 10 comes to the top and the
    // others slide down one, so row 1 reads 100 + c, row 2 reads 10 + c (old row 1) and row 10
    // reads 90 + c (old row 9).
    list.moveRows({10, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(fullChanges, 1);
    for (int c = 0; c < list.columns(); ++c) {
        EXPECT_EQ(list.cell(1, c), QByteArray::number(100 + c));
        EXPECT_EQ(list.cell(2, c), QByteArray::number(10 + c));
        EXPECT_EQ(list.cell(10, c), QByteArray::number(90 + c));
    }
    EXPECT_EQ(list.cell(0, 0), Cp932::fromUtf8Literal("自"));

    list.moveRows({1, 1, 2, 3, 4, 5, 6, 7, 8, 9}); // not a rearrangement: would lose row 10
    // The rejected order must leave the result of the first move as it was. Row 10 is the telling
    // check: had the order been applied, it would hold the "80" of row 9, while row 1 would read
    // "100" either way.
    EXPECT_EQ(list.cell(1, 0), QByteArray("100"));
    EXPECT_EQ(list.cell(10, 0), QByteArray("90"));
}

// Every schedule key in save order, e.g. "[SUN]" then "1-ap" … and its cell.
struct KeyAt {
    ListNo list;
    const char* section;
    // Row number, dash, field name, such as "10-ch"; the same row and column are kept below as
    // numbers, so a test can reach the cell without parsing the key.
    QByteArray key;
    int row;
    int column;
};

// Walks lists, then rows 1 to 10, then columns. The nesting is the expected order of the file,
// which the fresh-file test compares byte for byte, so the loops cannot be swapped. Row 0 is left
// out because the header is not stored.
std::vector<KeyAt> allKeys() {
    std::vector<KeyAt> keys;
    for (ListNo n = FirstList; n <= LastList; ++n) {
        const ListLayout& l = layouts()[static_cast<std::size_t>(n - 1)];
        for (int row = 1; row <= DataRows; ++row)
            for (std::size_t c = 0; c < l.fields.size(); ++c)
                keys.push_back(
                    {n, l.section, QByteArray::number(row) + '-' + l.fields[c], row, static_cast<int>(c)});
    }
    return keys;
}

class Store : public testing::Test {
protected:
    // Declaration order matters: the path is made from the directory and the settings file from
    // the path, and members are initialised from top to bottom.
    TempDir dir;
    QString path = dir.file(QStringLiteral("tivoket.INI"));
    SettingsFile settings{path};
};

TEST_F(Store, AFreshFileHoldsThePositionThenEveryKeyInOrder) {
    Schedule schedule;
    schedule.list(1).setCell(1, 3, Cp932::fromUtf8Literal("ニュース"));
    schedule.list(9).setCell(10, 6, "8");
    // The point's x is Left and its y is Top, and Top is written first, so (12, 34) becomes
    // "Top=34" and then "Left=12".
    saveSchedule(settings, QPoint(12, 34), schedule);

    QByteArray expected = "[MainForm]\r\nTop=34\r\nLeft=12\r\n";
    // Starts as a name no list has, so the first key already counts as a change of section and
    // gets its "[SUN]" line.
    const char* section = "";
    for (const KeyAt& k : allKeys()) {
        if (qstrcmp(section, k.section) != 0)
            expected += QByteArray("[") + k.section + "]\r\n";
        section = k.section;
        // Empty cells are expected too, as "1-ap=" with nothing after it: a save writes every key,
        // not just the filled ones.
        expected += k.key + '=' + schedule.list(k.list).cell(k.row, k.column) + "\r\n";
    }
    EXPECT_EQ(TempDir::readBytes(path), expected);
    // Ten rows each: seven weekly lists of 5 columns give 350, the special list's 6 give 60 and
    // the everyday list's 7 give 70. The count guards the loop above, which would expect too
    // little if keys were dropped from allKeys().
    EXPECT_EQ(allKeys().size(), 480u);
}

TEST_F(Store, ARoundTripKeepsEveryCellByteForByte) {
    Schedule saved;
    // The running number makes each of the 480 cells different, so two swapped cells cannot pass
    // for each other. The bytes after it are not valid CP932 throughout, so a decode and encode on
    // the way would show as a changed cell.
    int i = 0;
    for (const KeyAt& k : allKeys())
        saved.list(k.list).setCell(k.row, k.column, QByteArray::number(++i) + "\x94\xD4\xFF" + k.section);
    saved.list(2).setCell(4, 1, "12");
    saved.list(2).setCell(4, 2, "5");
    saved.list(3).setCell(1, 3, "");
    saveSchedule(settings, QPoint(0, 0), saved);

    Schedule loaded;
    loadSchedule(settings, loaded);
    for (const KeyAt& k : allKeys())
        EXPECT_EQ(loaded.list(k.list).cell(k.row, k.column), saved.list(k.list).cell(k.row, k.column))
            << k.section << ' ' << k.key.constData();
    EXPECT_EQ(loaded.list(2).cell(4, 1), QByteArray("12"));
}

TEST_F(Store, LoadTakesValuesAsTheReaderGivesThemAndNeverTheHeaderRow) {
    // The names differ in case from those the save writes ("sun", "1-TI"), and the News value has
    // blanks and quotes round it. Loading must still find it and keep the bare text. "0-ti" would
    // be the header's title cell if row 0 were read.
    TempDir::writeBytes(path, "[sun]\r\n0-ti=header?\r\n1-TI=  'News'  \r\n3-hh=5\r\n"
                              "[EVD]\r\n2-fr=\x93\xFA\r\n[SPC]\r\n1-da=0x1F\r\n");
    Schedule schedule;
    // The header is written before the load, so a load that took "0-ti" would overwrite the
    // caption checked further down.
    schedule.list(1).writeHeader();
    loadSchedule(settings, schedule);
    EXPECT_EQ(schedule.list(1).cell(1, 3), QByteArray("News"));
    EXPECT_EQ(schedule.list(1).cell(3, 1), QByteArray("5"));
    EXPECT_EQ(schedule.list(9).cell(2, 0), QByteArray("\x93\xFA"));
    EXPECT_EQ(schedule.list(8).cell(1, 0), QByteArray("0x1F")); // no conversion
    EXPECT_EQ(schedule.list(1).cell(0, 3), Cp932::fromUtf8Literal("番組タイトル"));
    for (ListNo n = 2; n <= 7; ++n) // Sunday's rows are nowhere else
        for (int row = 1; row <= DataRows; ++row)
            EXPECT_EQ(schedule.list(n).cell(row, 3), QByteArray());
}

TEST_F(Store, SavingIntoAnExistingFileKeepsItsOtherContentAndAddsEveryKey) {
    const QByteArray options = "[OPTION]\r\nmin=15\r\nWave=/s/\xFF.wav\r\n";
    TempDir::writeBytes(path, options + "[SUN]\r\n2-ti=old\r\n; mine\r\n");
    Schedule schedule;
    schedule.list(1).setCell(2, 3, "new");
    schedule.list(1).writeHeader();
    saveSchedule(settings, QPoint(5, 6), schedule);

    const QByteArray after = TempDir::readBytes(path);
    // The old text is still the start of the file, including the 0xFF byte in the Wave path, and
    // "2-ti" got its new value on its own line instead of a second one further down.
    EXPECT_TRUE(after.startsWith(options + "[SUN]\r\n2-ti=new\r\n"));
    // No line may begin with row number 0, although the header was filled before the save. Keys of
    // row 10 do not match, as their line begins with "1".
    EXPECT_FALSE(after.contains("\n0-"));
    for (const KeyAt& k : allKeys())
        EXPECT_EQ(IniText::readFrom(after, k.section, k.key), schedule.list(k.list).cell(k.row, k.column))
            << k.section << ' ' << k.key.constData();
    EXPECT_EQ(settings.readInteger("MainForm", "Left", 30), 5);
}

TEST_F(Store, ARefusedSaveChangesNothingAndTheNextSaveWritesEverything) {
    const QByteArray before = "[OPTION]\r\nmin=15\r\n";
    TempDir::writeBytes(path, before);
    Schedule schedule;
    schedule.list(5).setCell(7, 3, "late show");

    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit lower = old;
    lower.rlim_cur = 512; // far below a whole save
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, and the code under test can report it.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &lower);
    // The outcome is noted and checked after the limit and the handler are back. A fatal assertion
    // before that would leave the rest of the test program with a 512-byte limit.
    bool refused = false;
    try {
        saveSchedule(settings, QPoint(1, 2), schedule);
    } catch (const SettingsWriteError& e) {
        refused = true;
        EXPECT_EQ(e.message(), path + QStringLiteral(" に書き込めません"));
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(refused);
    EXPECT_EQ(TempDir::readBytes(path), before);
    EXPECT_EQ(schedule.list(5).cell(7, 3), QByteArray("late show"));
    saveSchedule(settings, QPoint(1, 2), schedule);
    EXPECT_EQ(settings.readString("THU", "7-ti"), QByteArray("late show"));
    // The last key of the last section. An empty result instead of "missing" means the key is in
    // the file with an empty value, so the retried save went through to its end.
    EXPECT_EQ(settings.readString("EVD", "10-ch", "missing"), QByteArray());
}

// A start that could not read the file (here: something else briefly in its place) leaves the
// lists empty; its whole saves never write them over the rows it never read.
TEST(StoreAfterARefusedLoad, NoSaveWritesListsOverRowsTheRunNeverRead) {
    const QByteArray rows = "[SUN]\r\n1-ti=News\r\n[OPTION]\r\nmin=5\r\n";
    // What the save is expected to do: take the file's rows into the lists, write to a separate
    // copy, throw, or write the lists to the path.
    enum Outcome { Reloaded, Rescued, Refused, Written };
    struct Case {
        const char* name;
        // Runs between the failed load and the save, and changes what stands at the path; the
        // aside file holds the real rows.
        std::function<void(const QString& path, const QString& aside)> meanwhile;
        bool fillARow; // the user fills a row of the empty lists before the save
        Outcome outcome;
    };
    // Removes the directory that blocks the path and moves the real file there. A failed ASSERT
    // leaves only this lambda, not the test, which is why the loop asks HasFatalFailure() after
    // the call.
    const auto giveBack = [](const QString& path, const QString& aside) {
        ASSERT_TRUE(QDir().rmdir(path));
        ASSERT_TRUE(QFile::rename(aside, path));
    };
    const Case cases[] = {
        {"given back, the lists untouched", giveBack, false, Reloaded},
        {"given back, a row filled", giveBack, true, Rescued},
        {"still refused", [](const QString&, const QString&) {}, true, Refused},
        {"removed, a row filled",
         [](const QString& path, const QString&) { ASSERT_TRUE(QDir().rmdir(path)); }, true, Written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const StateHome state(dir.file(QStringLiteral("state")));
        const QString path = dir.file(QStringLiteral("tivoket.INI"));
        const QString aside = dir.file(QStringLiteral("aside.INI"));
        TempDir::writeBytes(aside, rows);
        // A directory under the file's name cannot be read as a file, so the load below has to
        // fail, whatever rights the test runs with.
        ASSERT_TRUE(QDir().mkdir(path));
        SettingsFile settings(path);
        ScheduleStore store(settings);
        Schedule schedule;
        EXPECT_FALSE(store.load(schedule));
        c.meanwhile(path, aside);
        if (HasFatalFailure())
            return;
        if (c.fillARow)
            schedule.list(1).setCell(2, 3, "Late show");
        const QDateTime now(QDate(2026, 12, 22), QTime(19, 49, 58));

        if (c.outcome == Refused) {
            // The lists could not be put anywhere, so the caller must hear of it, and the
            // directory at the path must still be there. The round ends here because a throwing
            // save returns nothing to check.
            EXPECT_THROW(store.save(QPoint(1, 2), schedule, now), SettingsWriteError);
            EXPECT_TRUE(QFileInfo(path).isDir());
            continue;
        }
        const ScheduleStore::Saved saved = store.save(QPoint(1, 2), schedule, now);
        // Checked both ways: the filled row beside unread rows must go to the rescue copy, and the
        // other two outcomes must not report one.
        EXPECT_EQ(saved == ScheduleStore::Saved::ToRescueCopy, c.outcome == Rescued);
        const SettingsFile file(path);
        switch (c.outcome) {
        case Reloaded: // the file's rows are the lists now, and written back as they are
            EXPECT_EQ(schedule.list(1).cell(1, 3), QByteArray("News"));
            EXPECT_EQ(file.readString("SUN", "1-ti"), QByteArray("News"));
            EXPECT_EQ(file.readInteger("MainForm", "Left", 0), 1);
            break;
        case Rescued: {
            // The file still has exactly the bytes it was given back with; the user's row is in
            // the copy alone. The copy also carries the file's "min=5", so it holds more than the
            // position and the lists.
            EXPECT_EQ(TempDir::readBytes(path), rows);
            EXPECT_EQ(QFileInfo(store.rescueCopy()).absolutePath(), state.journalFolder());
            EXPECT_EQ(SettingsFile(store.rescueCopy()).readString("SUN", "2-ti"), QByteArray("Late show"));
            EXPECT_EQ(SettingsFile(store.rescueCopy()).readString("OPTION", "min"), QByteArray("5"));
            // A later save of the run replaces that copy rather than adding one.
            const QString first = store.rescueCopy();
            schedule.list(1).setCell(3, 3, "Later show");
            EXPECT_EQ(store.save(QPoint(1, 2), schedule, now), ScheduleStore::Saved::ToRescueCopy);
            EXPECT_EQ(store.rescueCopy(), first);
            EXPECT_EQ(entriesOf(state.journalFolder()), std::vector<QString>{QFileInfo(first).fileName()});
            EXPECT_EQ(SettingsFile(first).readString("SUN", "3-ti"), QByteArray("Later show"));
            EXPECT_EQ(TempDir::readBytes(path), rows);
            break;
        }
        // With nothing at the path there are no unread rows to protect, so the save may create the
        // file from the lists.
        case Written:
            EXPECT_EQ(file.readString("SUN", "2-ti"), QByteArray("Late show"));
            break;
        case Refused:
            break;
        }
    }
}

} // namespace
