// The system clock, swappable so tests step time by hand.
#pragma once

#include <QDateTime>

#include <chrono>

class Clock {
public:
    // One reading of the clock: the local date and time and the same instant in seconds since
    // the epoch.
    struct Reading {
        QDate date;
        QTime time;
        qint64 secsSinceEpoch = 0;
    };

    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Here the seconds are converted back from the local time (one mktime); the system clock
    // has both from the one reading.
    virtual Reading read() const {
        const QDateTime local = now();
        return {local.date(), local.time(), local.toSecsSinceEpoch()};
    }
};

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
