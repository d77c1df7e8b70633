// Showing one of the program's windows again: a window that the window manager minimised
// comes back as well, since none of them has a taskbar entry to bring it back from.
#pragma once

#include <QWidget>

// Drops a minimised state, so that this showing or the next one is a normal window.
inline void clearMinimised(QWidget* window) {
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

// Shows the window, back from minimised, above the others and active.
inline void bringToFront(QWidget* window) {
    clearMinimised(window);
    window->show();
    window->raise();
    window->activateWindow();
}
