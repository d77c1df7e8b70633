// The shutdown request over D-Bus.
#pragma once

#include "platform/PowerService.h"

// D-Bus: the desktop session manager's shutdown request where one answers, else logind PowerOff.
class DBusPower final : public PowerService {
public:
    void requestShutdown() override;
};
