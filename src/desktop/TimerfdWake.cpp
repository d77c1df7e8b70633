// The wake timer on a timerfd of the wall clock.
#include "desktop/TimerfdWake.h"

#include <QDateTime>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

TimerfdWake::TimerfdWake(QObject* parent) : WakeTimer(parent) {
    m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TimerfdWake::readable);
    }
    m_standIn.setSingleShot(true);
    m_standIn.setTimerType(Qt::PreciseTimer);
    connect(&m_standIn, &QTimer::timeout, this, [this] {
        m_active = false;
        Q_EMIT woke();
    });
}

TimerfdWake::~TimerfdWake() {
    if (m_fd >= 0) {
        delete m_notifier;
        ::close(m_fd);
    }
}

void TimerfdWake::wakeAt(qint64 msecsSinceEpoch) {
    m_active = true;
    if (m_fd >= 0) {
        itimerspec at{};
        // An absolute time of zero would disarm the timer: the epoch itself has passed anyway.
        const qint64 ms = std::max<qint64>(msecsSinceEpoch, 1);
        at.it_value.tv_sec = static_cast<time_t>(ms / 1000);
        at.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
        if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0)
            return;
        // Not expected on a kernel that made the timerfd; the stand-in keeps reminders coming.
        delete m_notifier;
        m_notifier = nullptr;
        ::close(m_fd);
        m_fd = -1;
    }
    const qint64 wait = msecsSinceEpoch - QDateTime::currentMSecsSinceEpoch();
    m_standIn.start(static_cast<int>(std::clamp<qint64>(wait, 0, 24 * 3600 * 1000)));
}

void TimerfdWake::stop() {
    m_active = false;
    m_standIn.stop();
    if (m_fd >= 0) {
        const itimerspec off{};
        ::timerfd_settime(m_fd, 0, &off, nullptr);
    }
}

void TimerfdWake::readable() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(m_fd, &expirations, sizeof expirations);
    // ECANCELED: the clock was set before the moment came. EAGAIN: nothing to read (the timer
    // was re-armed or stopped after it became readable).
    if (n != static_cast<ssize_t>(sizeof expirations) && !(n < 0 && errno == ECANCELED))
        return;
    if (!m_active)
        return; // stopped meanwhile
    m_active = false;
    Q_EMIT woke();
}
