// A wake-up at a moment of the wall clock.
//
// Unlike a timer that counts elapsed time, it follows the system clock: when the clock is set
// (by hand, by NTP, at a resume from suspend) before the moment comes, it wakes at once, so its
// owner can read the clock afresh and ask for the moment that is now the next one.
#pragma once

#include <QObject>

class WakeTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WakeTimer() override = default;

    // Wakes once at this moment of the system clock (milliseconds since the epoch), at once
    // when it has passed; replaces the moment asked for before.
    virtual void wakeAt(qint64 msecsSinceEpoch) = 0;
    virtual void stop() = 0;
    // A moment is asked for and has not come yet.
    virtual bool isActive() const = 0;

Q_SIGNALS:
    // The moment came, or the clock was set before it came.
    void woke();
};
