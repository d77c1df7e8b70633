// A wake timer that a test fires by hand; it records the moment asked for.
#pragma once

#include "platform/WakeTimer.h"

#include <QDateTime>
#include <optional>

class FakeWakeTimer final : public WakeTimer {
public:
    std::optional<qint64> moment; // ms since the epoch, while armed

    void wakeAt(qint64 msecsSinceEpoch) override { moment = msecsSinceEpoch; }
    void stop() override { moment.reset(); }
    bool isActive() const override { return moment.has_value(); }

    // The moment asked for, as local time (an invalid one when none is asked for).
    QDateTime at() const { return moment ? QDateTime::fromMSecsSinceEpoch(*moment) : QDateTime(); }
    // As the kernel does at the moment, or when the clock is set before it.
    void fire() {
        moment.reset();
        Q_EMIT woke();
    }
};
