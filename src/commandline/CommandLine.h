// The command line: --help and --version are answered, and a wrong option refused, before the
// program takes its lock, opens a window or reads its settings file.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct CommandLineAnswer {
    // Set when the program ends at once with this code instead of starting.
    std::optional<int> exitCode;
    QString out; // for standard output
    QString err; // for standard error
};

// arguments: the whole command line, the program's path first.
CommandLineAnswer readCommandLine(const QStringList& arguments);

// Reads the command line and prints the answer; the exit code when the program ends at once.
std::optional<int> answerCommandLine(int argc, char** argv);
