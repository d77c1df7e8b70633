// The command line: --help and --version are answered, and a wrong option refused, before the
// program takes its lock, opens a window or reads its settings file.
#include "commandline/CommandLine.h"

#include "Version.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

// Options that Qt itself reads when the application is made: a session manager restarts a
// program with -session, and a user may choose -platform or -style. They pass through.
const char* const QtOptionsWithValue[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "session",
    "display",
    "name",
    "title",
    "geometry",
    "style",
    "stylesheet",
    "visual",
    "ncols",
    "cmap",
    "qmljsdebugger",
};
// Options that stand alone. The parser must know this: listed with the others, -reverse would
// swallow the next word as its value.
const char* const QtFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

QString usageLine(const QString& program) {
    return QStringLiteral("Usage: %1 [--help | --version]\n").arg(program);
}

// The single arg() fills all three places of %1 in the long text, so a program started as "tv"
// names tv.INI each time. The usage line has its name filled in already.
QString helpText(const QString& program) {
    return usageLine(program) +
           QStringLiteral(
               "ＴＶ専用スケジューラ: reminds you of the television programmes you want to watch.\n"
               "\n"
               "Started without an option, Tivoket goes to the notification area and pops up a\n"
               "reminder a few minutes before each programme of your weekly timetable. While it\n"
               "runs, a second start ends at once.\n"
               "\n"
               "Options:\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and exit\n"
               "\n"
               "The timetable and the options are kept in %1.INI beside the program; when that\n"
               "folder cannot be written, in $XDG_CONFIG_HOME/tivoket/%1.INI\n"
               "(~/.config/tivoket/%1.INI). See tivoket(1).\n")
               .arg(program);
}

} // namespace

// Only builds the answer and prints nothing; answerCommandLine() does the output. An error goes
// before help, and help before the version, so "--help --bogus" is refused with code 2.
CommandLineAnswer readCommandLine(const QStringList& arguments) {
    const QString program =
        arguments.isEmpty() ? QStringLiteral("tivoket") : QFileInfo(arguments.first()).fileName();

    QCommandLineParser parser;
    // Qt's own options are single-dash words (-session ID), so every option is read as one.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // With single-dash words read as long options, -h and -help both match here, while -hv is one
    // unknown option and is refused. The descriptions stay empty because helpText() writes the
    // help.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    // Qt's options are declared so that parse() accepts them; their values are not used here. The
    // value name makes the parser take the next word: in "-platform xcb", xcb would otherwise
    // count as an unexpected argument.
    for (const char* name : QtOptionsWithValue)
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    for (const char* name : QtFlags)
        parser.addOption(QCommandLineOption(QLatin1String(name), QString()));

    CommandLineAnswer answer;
    QString error;
    if (!parser.parse(arguments))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    if (!error.isEmpty()) {
        answer.exitCode = 2;
        // Both texts are put in by one arg() call, so a "%1" typed by the user and repeated in the
        // error is not taken for a placeholder.
        answer.err = QStringLiteral("%1: %2\n").arg(program, error) + usageLine(program);
    } else if (parser.isSet(help)) {
        answer.exitCode = 0;
        answer.out = helpText(program);
    } else if (parser.isSet(version)) {
        answer.exitCode = 0;
        answer.out = QStringLiteral("Tivoket " TIVOKET_VERSION "\n");
    }
    // With none of the cases above, exitCode stays empty, which tells the caller to start the
    // program.
    return answer;
}

std::optional<int> answerCommandLine(int argc, char** argv) {
    QStringList arguments;
    // The arguments are converted by hand because no application object exists yet to supply them.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineAnswer answer = readCommandLine(arguments);
    if (!answer.out.isEmpty()) {
        std::fputs(answer.out.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    }
    if (!answer.err.isEmpty())
        std::fputs(answer.err.toLocal8Bit().constData(), stderr);
    return answer.exitCode;
}
