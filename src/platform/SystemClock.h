// The clock of this machine.
#pragma once

#include "platform/Clock.h"

#include <chrono>

// Local time as the desktop shows it. With TZ unset the C library looks at /etc/localtime
// again (one stat) on every conversion to local time, several times a second in this
// program. pinLocalZone() sets TZ to that file instead, which the library then takes as
// read; now() looks at the file itself every ten seconds and, when the zone has been
// changed, has the library read it afresh, so the clock follows a change within ten seconds.
class SystemClock final : public Clock {
public:
    // Call before any thread starts (it sets TZ). Does nothing when TZ is set already (but
    // notes it: the zone then stays as it is) or the system has no /etc/localtime.
    static void pinLocalZone();

    QDateTime now() const override;
    Reading read() const override;

private:
    void followZoneChange() const;

    mutable std::chrono::steady_clock::time_point m_nextLook{};
};
