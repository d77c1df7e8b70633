// Asks the system to shut down (not forced: programs are asked whether they may end).
#pragma once

class PowerService {
public:
    virtual ~PowerService() = default;
    virtual void requestShutdown() = 0;
};
