// The settings file's typed reads and writes, its write error, and where the file lives.
#include "schedule/SettingsFile.h"

#include "TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class Settings : public testing::Test {
protected:
    TempDir dir;
    QString path = dir.file(QStringLiteral("tivoket.INI"));
    SettingsFile settings{path};

    // Replaces the file's whole content. The settings object already exists by then, so a test
    // that calls this and reads afterwards relies on reads seeing the file as it is now.
    void store(const QByteArray& content) { TempDir::writeBytes(path, content); }
};

TEST_F(Settings, MissingFileGivesEveryDefault) {
    EXPECT_EQ(settings.readInteger("MainForm", "Top", 30), 30);
    EXPECT_EQ(settings.readString("OPTION", "min", "10"), QByteArray("10"));
    // Without a default argument a missing string reads as empty, which a caller cannot tell from
    // a key stored with no value.
    EXPECT_EQ(settings.readString("OPTION", "Wave"), QByteArray());
    EXPECT_TRUE(settings.readBool("OPTION", "WavOnOff", true));
    EXPECT_FALSE(settings.readBool("OPTION", "StartUp", false));
    EXPECT_FALSE(QFile::exists(path)); // reading never creates the file
}

TEST_F(Settings, IntegersAndBooleansFollowTheStoredText) {
    // Each text is read three ways, and the columns hold the expected results.
    struct Case {
        const char* stored;
        int asInteger;    // default 30
        bool asBoolTrue;  // default true
        bool asBoolFalse; // default false
    };
    // A text that is a number wins over the default: "0x40" is hexadecimal, 4 * 16 = 64, and as a
    // boolean any number but 0 is true, -5 and 2 included. A text that is no number, such as
    // "abc", nothing, or "0x" without digits, gives the caller's default, so its two boolean
    // columns differ.
    const Case cases[] = {
        {"0x40", 64, true, true}, {"0x", 30, true, false},
        {"abc", 30, true, false}, {"", 30, true, false},
        {"-5", -5, true, true},   {"2", 2, true, true},
        {"0", 0, false, false},   {" 12 ", 12, true, true} /* the reader trims the blanks */,
    };
    for (const Case& c : cases) {
        store(QByteArray("[MainForm]\r\nTop=") + c.stored + "\r\n");
        EXPECT_EQ(settings.readInteger("MainForm", "Top", 30), c.asInteger) << c.stored;
        // Both defaults are needed. With true alone, "abc" would look like "2"; with false alone,
        // it would look like "0".
        EXPECT_EQ(settings.readBool("MainForm", "Top", true), c.asBoolTrue) << c.stored;
        EXPECT_EQ(settings.readBool("MainForm", "Top", false), c.asBoolFalse) << c.stored;
    }
}

TEST_F(Settings, WritesUseThePlainForms) {
    settings.writeInteger("ConfigForm", "Top", -12);
    settings.writeBool("OPTION", "StartUp", true);
    settings.writeBool("OPTION", "WavOnOff", false);
    settings.writeString("OPTION", "Wave", "");
    // Sections stand in the order they were first written, and the later OPTION writes join the
    // section already there. Booleans are stored as 1 and 0, and an empty string still leaves its
    // key, as "Wave=".
    EXPECT_EQ(TempDir::readBytes(path),
              QByteArray("[ConfigForm]\r\nTop=-12\r\n[OPTION]\r\nStartUp=1\r\nWavOnOff=0\r\nWave=\r\n"));
}

TEST_F(Settings, TheEditorsTwoSpellingsNameOneSection) {
    settings.writeInteger("InputForm", "Top", 77);
    // The default 50 would come back if the other spelling were taken for another section.
    EXPECT_EQ(settings.readInteger("inputForm", "Top", 50), 77);
    settings.writeInteger("inputForm", "Top", 78);
    // The second write changes the value in place and keeps the section name as it was first
    // written; no "[inputForm]" is added.
    EXPECT_EQ(TempDir::readBytes(path), QByteArray("[InputForm]\r\nTop=78\r\n"));
}

TEST_F(Settings, ABatchIsOneWriteOfAllItsKeys) {
    store("[OPTION]\r\nmin=10\r\n");
    // The batch has no file of its own. It gathers values for several sections, and commit() puts
    // them into the file of the settings object it is called on.
    SettingsFile::Batch batch;
    batch.writeInteger("ConfigForm", "Top", 40);
    batch.writeString("OPTION", "min", "25");
    batch.writeBool("OPTION", "PrgOnOff", true);
    settings.commit(batch);
    // The file's own order wins over the batch's: OPTION stays first although ConfigForm was
    // batched before it. "min" is replaced where it stood, the new key goes to the end of its
    // section, and the new section to the end of the file.
    EXPECT_EQ(TempDir::readBytes(path),
              QByteArray("[OPTION]\r\nmin=25\r\nPrgOnOff=1\r\n[ConfigForm]\r\nTop=40\r\n"));
}

TEST(SettingsWrite, ARefusedWriteRaisesTheMessageWithTheFullPath) {
    TempDir dir;
    TempDir::writeBytes(dir.file(QStringLiteral("plain")), "x");
    // "plain" is a regular file, so nothing can be created beneath it. This refuses the write for
    // root as well, which permission bits on a folder would not.
    const QString path = dir.file(QStringLiteral("plain/tivoket.INI"));
    SettingsFile settings(path);
    try {
        settings.writeString("OPTION", "min", "5");
        FAIL() << "the write was not refused";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(e.message(), path + QStringLiteral(" に書き込めません"));
        // what() carries the same message in UTF-8, so its Japanese text survives for code that
        // handles just std::exception.
        EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
    }
    // Committing a batch must report a refused write with the same exception as a single write.
    SettingsFile::Batch batch;
    batch.writeString("OPTION", "min", "5");
    EXPECT_THROW(settings.commit(batch), SettingsWriteError);
}

struct PathCase {
    const char* name;
    SettingsPathInput in;
    const char* expected;
};

// googletest finds this by its name and argument types and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsPath : public testing::TestWithParam<PathCase> {};

TEST_P(SettingsPath, FollowsTheExecutable) {
    EXPECT_EQ(settingsPathFor(GetParam().in), QString::fromUtf8(GetParam().expected));
}

// Short names for the two tables below. In a path case they are an input, in a folder case the
// expected answer.
constexpr FolderAccess own = FolderAccess::Writable;
constexpr FolderAccess readOnly = FolderAccess::ReadOnly;
constexpr FolderAccess shared = FolderAccess::Shared;

// The home folder is fixed at /home/u, so the expected fallback paths do not depend on the account
// that runs the tests.
SettingsPathInput input(const char* exe, FolderAccess folder, bool exists, const char* xdg = "") {
    return {QString::fromUtf8(exe), folder, exists, QString::fromUtf8(xdg), QStringLiteral("/home/u")};
}

// The name cases replace just the last extension of the file name: "tv.v2.bin" gives "tv.v2.INI",
// while a dot in a folder or at the start of ".tv" is no extension. The folder cases decide the
// place: a writable folder keeps the file beside the program, a read-only one does so if the file
// exists already, and a shared one does not even then. The fallback is a tivoket folder under an
// absolute XDG_CONFIG_HOME, or else under ~/.config.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPath,
    testing::Values(
        PathCase{"no extension", input("/opt/tv/tivoket", own, false), "/opt/tv/tivoket.INI"},
        PathCase{"extension replaced", input("/apps/PROG.EXE", own, false), "/apps/PROG.INI"},
        PathCase{"another name, another file", input("/apps/TVTIMER.EXE", own, false), "/apps/TVTIMER.INI"},
        PathCase{"only the last extension", input("/a/b.c/tv.v2.bin", own, false), "/a/b.c/tv.v2.INI"},
        PathCase{"dot in a folder only", input("/a/b.c/tv", own, false), "/a/b.c/tv.INI"},
        PathCase{"hidden file name", input("/a/.tv", own, false), "/a/.tv.INI"},
        PathCase{"file beside a read-only program", input("/usr/bin/tivoket", readOnly, true),
                 "/usr/bin/tivoket.INI"},
        PathCase{"system-wide install", input("/usr/bin/tivoket", readOnly, false, "/x/cfg"),
                 "/x/cfg/tivoket/tivoket.INI"},
        PathCase{"own name in the fallback", input("/usr/bin/tv2.EXE", readOnly, false, "/x/cfg/"),
                 "/x/cfg/tivoket/tv2.INI"},
        PathCase{"empty XDG_CONFIG_HOME", input("/usr/bin/tivoket", readOnly, false),
                 "/home/u/.config/tivoket/tivoket.INI"},
        PathCase{"relative XDG_CONFIG_HOME is ignored", input("/usr/bin/tivoket", readOnly, false, "cfg"),
                 "/home/u/.config/tivoket/tivoket.INI"},
        PathCase{"shared folder", input("/srv/share/tivoket", shared, false, "/x/cfg"),
                 "/x/cfg/tivoket/tivoket.INI"},
        PathCase{"a file in a shared folder is not used", input("/srv/share/tivoket", shared, true),
                 "/home/u/.config/tivoket/tivoket.INI"}));

struct FolderCase {
    const char* name;
    // File type and permission bits together, as stat() reports them; the type matters, since a
    // regular file is among the cases.
    mode_t mode;
    uid_t owner;
    gid_t group;
    bool writable; // by the user, as access() says
    FolderAccess expected;
};

TEST(SettingsFolderAccess, OnlyAFolderOfTheUserOrRootThatNobodyElseMayWriteIsUsed) {
    constexpr uid_t user = 1000;
    constexpr gid_t ownGroup = 1000; // the user's private group
    constexpr gid_t staffGroup = 50; // a group with other members
    // Ownership and write bits are judged before the user's own access. The owner must be the user
    // or root, others may not write, and the group may write only if it is the private one: 0775
    // is accepted with group 1000 but shared with group 50. That is why the group-writable system
    // folder is shared and not read-only, though the user cannot write there. The sticky bit does
    // not excuse a world-writable folder. Access then separates writable from read-only.
    const FolderCase cases[] = {
        {"the user's own folder", S_IFDIR | 0755, user, ownGroup, true, own},
        {"the user's private folder", S_IFDIR | 0700, user, ownGroup, true, own},
        {"a system folder", S_IFDIR | 0755, 0, 0, false, readOnly},
        {"the user's folder made read-only", S_IFDIR | 0555, user, ownGroup, false, readOnly},
        {"group-writable by the user's private group (umask 002)", S_IFDIR | 0775, user, ownGroup, true, own},
        {"group-writable by another group", S_IFDIR | 0775, user, staffGroup, true, shared},
        {"world-writable", S_IFDIR | 0757, user, ownGroup, true, shared},
        {"world-writable with the private group", S_IFDIR | 0777, user, ownGroup, true, shared},
        {"world-writable with the sticky bit", S_IFDIR | 01777, 0, 0, true, shared},
        {"group-writable system folder", S_IFDIR | 0775, 0, 0, false, shared},
        {"another user's folder", S_IFDIR | 0755, 1001, ownGroup, false, shared},
        {"another user's folder the user may write", S_IFDIR | 0755, 1001, 1001, true, shared},
        {"not a folder", S_IFREG | 0644, user, ownGroup, true, shared},
    };
    for (const FolderCase& c : cases) {
        // Zeroed first, then given just the three fields the cases describe, so no real folder or
        // second account is needed.
        struct stat st {};
        st.st_mode = c.mode;
        st.st_uid = c.owner;
        st.st_gid = c.group;
        EXPECT_EQ(folderAccessOf(st, user, ownGroup, c.writable), c.expected) << c.name;
    }
    // Without a private group (the primary group is shared, or named otherwise) every group
    // write bit counts.
    struct stat umask002 {};
    // The same mode, owner and group as the private-group case above, which was accepted; only the
    // missing private group turns the answer to shared.
    umask002.st_mode = S_IFDIR | 0775;
    umask002.st_uid = user;
    umask002.st_gid = ownGroup;
    EXPECT_EQ(folderAccessOf(umask002, user, std::nullopt, true), shared);
}

TEST(SettingsPathForThisProcess, IsBesideThisTestProgramWhenItsFolderIsWritable) {
    // On Linux this link points to the running executable, which gives the expected path without
    // relying on argv or the current directory.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    ASSERT_FALSE(exe.isEmpty());
    // Holds where the build folder counts as writable by the rules above. In a folder that others
    // may write, the path would lie under the configuration folder and this would fail.
    EXPECT_EQ(settingsPathForThisProcess(),
              exe + QStringLiteral(".INI")); // the test program has no extension
}

} // namespace
