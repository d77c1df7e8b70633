// Starts a program or opens a file with its default application.
#pragma once

#include <QByteArray>

class ShellService {
public:
    virtual ~ShellService() = default;
    // path is the setting's CP932 bytes, taken whole as one file name (never through a shell).
    // An executable file is started detached with no arguments; any other file is opened
    // with the desktop's default application. Returns whether something was started.
    virtual bool open(const QByteArray& path) = 0;
};
