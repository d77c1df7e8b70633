// The clock of this machine.
#pragma once

#include "platform/Clock.h"

#include <QByteArray>

// Local time as the desktop shows it. With TZ unset the C library looks at /etc/localtime
// again (one stat) on every conversion to local time, several times a second in this
// program. pinLocalZone() sets TZ to that file instead, which the library then takes as
// read; each reading of the clock looks at the file once (one stat through every link, so
// that a link re-pointed anywhere along a chain and a file mounted over the name count as
// much as a new file put there) and, when it is not the file last seen, has the library read
// it afresh. Nothing watches the file in between: the program is woken by nothing but the
// moments it reads the clock at.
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
    static void followZoneChange();
};
