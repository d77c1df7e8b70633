// The command line: which arguments end the program at once, with what code and text, and
// which let it start (no argument, Qt's own options such as a session manager's -session).
#include "commandline/CommandLine.h"

#include "Version.h"

#include <gtest/gtest.h>

namespace {

CommandLineAnswer read(QStringList args) {
    args.prepend(QStringLiteral("/opt/x/tivoket"));
    return readCommandLine(args);
}

TEST(CommandLine, StartsWithNoArgumentOrWithQtsOwnOptions) {
    const QStringList cases[] = {
        {},
        {QStringLiteral("-session"), QStringLiteral("1012a3b4c5-1")},
        {QStringLiteral("-platform"), QStringLiteral("xcb")},
        {QStringLiteral("--platform=offscreen")},
        {QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("-reverse")},
    };
    for (const QStringList& args : cases) {
        const CommandLineAnswer a = read(args);
        EXPECT_FALSE(a.exitCode.has_value()) << args.join(u' ').toStdString();
        EXPECT_TRUE(a.out.isEmpty() && a.err.isEmpty()) << args.join(u' ').toStdString();
    }
}

TEST(CommandLine, HelpAndVersionPrintAndEndWithZero) {
    for (const char* option : {"--help", "-h"}) {
        const CommandLineAnswer a = read({QLatin1String(option)});
        ASSERT_EQ(a.exitCode, 0) << option;
        EXPECT_TRUE(a.out.startsWith(QStringLiteral("Usage: tivoket [--help | --version]\n"))) << option;
        EXPECT_TRUE(a.out.contains(QStringLiteral("--version"))) << option;
        EXPECT_TRUE(a.out.contains(QStringLiteral("tivoket.INI"))) << option;
        EXPECT_TRUE(a.err.isEmpty()) << option;
    }
    for (const char* option : {"--version", "-v"}) {
        const CommandLineAnswer a = read({QLatin1String(option)});
        ASSERT_EQ(a.exitCode, 0) << option;
        EXPECT_EQ(a.out, QStringLiteral("Tivoket " TIVOKET_VERSION "\n")) << option;
        EXPECT_TRUE(a.err.isEmpty()) << option;
    }
    // The help names the program as it was started, as the settings file follows that name.
    EXPECT_TRUE(readCommandLine({QStringLiteral("./tv2"), QStringLiteral("--help")})
                    .out.contains(QStringLiteral("tv2.INI")));
}

TEST(CommandLine, WrongArgumentsEndWithTwoAndTheUsage) {
    struct Case {
        QStringList args;
        const char* firstLine;
    };
    const Case cases[] = {
        {{QStringLiteral("--bogus")}, "tivoket: Unknown option 'bogus'."},
        {{QStringLiteral("-x")}, "tivoket: Unknown option 'x'."},
        {{QStringLiteral("schedule.ini")}, "tivoket: Unexpected argument 'schedule.ini'."},
        {{QStringLiteral("-session")}, "tivoket: Missing value after '-session'."},
        {{QStringLiteral("--help=all")}, "tivoket: Unexpected value after '--help'."},
        // A wrong option wins over a right one beside it.
        {{QStringLiteral("--version"), QStringLiteral("--bogus")}, "tivoket: Unknown option 'bogus'."},
    };
    for (const Case& c : cases) {
        const CommandLineAnswer a = read(c.args);
        ASSERT_EQ(a.exitCode, 2) << c.firstLine;
        EXPECT_EQ(a.err,
                  QString::fromUtf8(c.firstLine) + QStringLiteral("\nUsage: tivoket [--help | --version]\n"));
        EXPECT_TRUE(a.out.isEmpty()) << c.firstLine;
    }
}

} // namespace
