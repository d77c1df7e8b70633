// Starting a program or opening a file on this desktop.
#pragma once

#include "platform/ShellService.h"

#include <QByteArray>
#include <vector>

class DesktopShell final : public ShellService {
public:
    // environment: the "NAME=value" entries a started program gets, the program's own as it
    // found them at start (before it set anything for itself, such as TZ).
    explicit DesktopShell(std::vector<QByteArray> environment = environmentNow());

    // This process's environment as it is now.
    static std::vector<QByteArray> environmentNow();

    bool open(const QByteArray& path) override;

private:
    std::vector<QByteArray> m_environment;
};
