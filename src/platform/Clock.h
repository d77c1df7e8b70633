// The system clock, swappable so tests step time by hand.
#pragma once

#include <QDateTime>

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
