// Asks the system to shut down (not forced: programs are asked whether they may end).
#pragma once

class PowerService {
public:
    virtual ~PowerService() = default;
    virtual void requestShutdown() = 0;
};

// D-Bus: the desktop session manager's shutdown request where one answers, else logind PowerOff.
class DBusPower final : public PowerService {
public:
    void requestShutdown() override;
};
