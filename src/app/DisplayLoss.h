// The end of the display (the X server or the Wayland compositor going away, as at the end of a
// session without a session manager): Qt reports it and ends the process with 1 at once, which
// would leave the single-instance lock behind. Every edit is saved as it is made, so nothing is
// lost: the program ends with 0, the lock removed.
#pragma once

#include <QtGlobal>

#include <functional>

class QString;

// While it lives, a Qt message handler (chained to the one before) that, on Qt's report of a
// broken display connection, runs `release` and ends the process with 0.
class DisplayLossGuard {
public:
    explicit DisplayLossGuard(std::function<void()> release);
    ~DisplayLossGuard();
    DisplayLossGuard(const DisplayLossGuard&) = delete;
    DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;

    // Whether a Qt warning is its report of a display connection that broke (X11 or Wayland).
    static bool isDisplayLossReport(const QString& message);
};
