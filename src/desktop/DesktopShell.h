// Starting a program or opening a file on this desktop.
#pragma once

#include "platform/ShellService.h"

#include <QByteArray>
#include <QString>
#include <vector>

class DesktopShell final : public ShellService {
public:
    // environment: the "NAME=value" entries a started program gets, the program's own as it
    // found them at start (before it set anything for itself, such as TZ). programFolder: the
    // folder a relative path with a folder in it is taken from (the settings file's); a name
    // without a folder is looked up on the environment's PATH. Neither is ever taken from the
    // working folder, which may be anybody's (a start in /tmp).
    explicit DesktopShell(std::vector<QByteArray> environment = environmentNow(), QString programFolder = {});

    // This process's environment as it is now.
    static std::vector<QByteArray> environmentNow();

    bool open(const QByteArray& path) override;

private:
    std::vector<QByteArray> m_environment;
    QString m_programFolder;
};
