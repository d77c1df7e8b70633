// The options: one reading gives every option as the file holds it, with its default where it
// does not, by the file's rules for texts and switches.
#include "schedule/Options.h"

#include "TempDir.h"
#include "schedule/SettingsFile.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The values read() gave, as one line to compare and to print.
QByteArray shown(const Options::Values& v) {
    const auto flag = [](bool on) { return on ? QByteArrayLiteral("1") : QByteArrayLiteral("0"); };
    return "min=" + v.min + " StartUp=" + flag(v.startUp) + " Wave=" + v.wave +
           " WavOnOff=" + flag(v.wavOnOff) + " Prg=" + v.prg + " PrgOnOff=" + flag(v.prgOnOff) +
           " Notify=" + flag(v.notify) + " GuideUrl=" + v.guideUrl;
}

// Every option read alone, as the check reads its minutes: the same rules as one reading.
Options::Values oneByOne(const SettingsFile& settings) {
    Options::Values v;
    for (const Options::Option& option : Options::table()) {
        if (option.isSwitch()) {
            const Options::Switch member = std::get<Options::Switch>(option.member);
            v.*member = Options::read(settings, member);
        } else {
            const Options::Text member = std::get<Options::Text>(option.member);
            v.*member = Options::read(settings, member);
        }
    }
    return v;
}

const QByteArray Defaults = "min=10 StartUp=0 Wave= WavOnOff=1 Prg= PrgOnOff=1 Notify=1 GuideUrl=";

TEST(Options, OneReadingFollowsTheFileAndFallsBackToEachDefault) {
    struct Case {
        const char* name;
        QByteArray content;
        QByteArray expected;
    };
    const Case cases[] = {
        {"no [OPTION] section", "[MainForm]\r\nTop=3\r\n", Defaults},
        {"every option stored",
         "[OPTION]\r\nmin=05\r\nStartUp=1\r\nWave=/snd/"
         "a.wav\r\nWavOnOff=0\r\nPrg=tv\r\nPrgOnOff=0\r\nNotify=0\r\n"
         "GuideUrl=http://guide/\r\n",
         "min=05 StartUp=1 Wave=/snd/a.wav WavOnOff=0 Prg=tv PrgOnOff=0 Notify=0 GuideUrl=http://guide/"},
        // min stays a text: its reader turns it into minutes. A switch that is no number keeps
        // its default; any other number than 0 is on.
        {"bad values", "[OPTION]\r\nmin=abc\r\nStartUp=0x10\r\nWavOnOff=\r\nPrgOnOff=no\r\nNotify=abc\r\n",
         "min=abc StartUp=1 Wave= WavOnOff=1 Prg= PrgOnOff=1 Notify=1 GuideUrl="},
        {"empty texts stay empty", "[OPTION]\r\nmin=\r\nWave=\r\n",
         "min= StartUp=0 Wave= WavOnOff=1 Prg= PrgOnOff=1 Notify=1 GuideUrl="},
        {"keys in another case, quoted and padded", "[option]\r\n  MIN = \"7\" \r\nnotify=0\r\n",
         "min=7 StartUp=0 Wave= WavOnOff=1 Prg= PrgOnOff=1 Notify=0 GuideUrl="},
    };
    TempDir dir;
    const QString path = dir.file(QStringLiteral("tivoket.INI"));
    const SettingsFile settings(path);
    EXPECT_EQ(shown(Options::read(settings)), Defaults) << "no file";
    EXPECT_EQ(shown(oneByOne(settings)), Defaults) << "no file, one by one";
    for (const Case& c : cases) {
        TempDir::writeBytes(path, c.content);
        EXPECT_EQ(shown(Options::read(settings)), c.expected) << c.name;
        EXPECT_EQ(shown(oneByOne(settings)), c.expected) << c.name << ", one by one";
    }
}

TEST(Options, AFileThatIsRefusedGivesEveryDefault) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("tivoket.INI"));
    ASSERT_TRUE(QDir().mkdir(path)); // no regular file
    EXPECT_EQ(shown(Options::read(SettingsFile(path))), Defaults);
    EXPECT_EQ(shown(oneByOne(SettingsFile(path))), Defaults);
}

// Each option names a member of its own, so the reading of one never lands in another's.
TEST(Options, EachMemberBelongsToOneOption) {
    for (const Options::Option& option : Options::table()) {
        const Options::Option& found = option.isSwitch()
                                           ? Options::of(std::get<Options::Switch>(option.member))
                                           : Options::of(std::get<Options::Text>(option.member));
        EXPECT_EQ(&found, &option) << option.key;
        if (option.onWhenEmpty) {
            EXPECT_TRUE(option.isSwitch() && Options::of(option.onWhenEmpty).field) << option.key;
        }
    }
}

} // namespace
