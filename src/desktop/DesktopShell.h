// Starting a program or opening a file on this desktop.
#pragma once

#include "platform/ShellService.h"

class DesktopShell final : public ShellService {
public:
    bool open(const QByteArray& path) override;
};
