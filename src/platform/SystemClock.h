// The clock of this machine.
#pragma once

#include "platform/Clock.h"

#include <QByteArray>

#include <chrono>

// Local time as the desktop shows it. With TZ unset the C library looks at /etc/localtime
// again (one stat) on every conversion to local time, several times a second in this
// program. pinLocalZone() sets TZ to that file instead, which the library then takes as
// read; the clock watches the file (inotify: a new file or link put at its name, a change of
// the file it leads to) and, at the first reading after the zone has been changed, has the
// library read it afresh. Where the file cannot be watched, it is looked at every ten seconds.
class SystemClock final : public Clock {
public:
    // Call before any thread starts (it sets TZ). Does nothing when TZ is set already (but
    // notes it: the zone then stays as it is) or the system has no /etc/localtime.
    static void pinLocalZone();
    // The same with another file standing for the system's zone.
    static void pinLocalZone(const QByteArray& zoneFile);

    QDateTime now() const override;
    Reading read() const override;

private:
    void followZoneChange() const;

    mutable std::chrono::steady_clock::time_point m_nextLook{};
};
