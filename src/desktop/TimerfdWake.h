// The wake timer on Linux: a timerfd on CLOCK_REALTIME armed with an absolute time and
// TFD_TIMER_CANCEL_ON_SET. The kernel wakes it at the moment itself, and at once when the clock
// is set discontinuously (by hand, by NTP's step, at a resume from suspend); the process sleeps
// in between. Where no timerfd can be had, a timer on the elapsed time stands in, armed for
// the moment's distance from now (it does not see the clock being set).
//
// app/ makes one for the whole program:
//
//     TimerfdWake wake;
//     Services services{..., wake};
#pragma once

#include "platform/WakeTimer.h"

#include <QTimer>

class QSocketNotifier;

class TimerfdWake final : public WakeTimer {
    Q_OBJECT
public:
    explicit TimerfdWake(QObject* parent = nullptr);
    ~TimerfdWake() override;

    void wakeAt(qint64 msecsSinceEpoch) override;
    void stop() override;
    bool isActive() const override { return m_active; }

    // Whether the timerfd is in use (else the stand-in timer).
    bool onWallClock() const { return m_fd >= 0; }

private:
    void readable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_standIn;
    bool m_active = false;
};
