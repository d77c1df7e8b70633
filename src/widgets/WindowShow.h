// Showing one of the program's windows again: a window that the window manager minimised
// comes back as well, since none of them has a taskbar entry to bring it back from.
#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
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

// Brings back every open window of the program, back from minimised and in front: `first`
// lowest, the windows that stay on top above the others, and a modal dialog over all of them
// and active (or `first` when there is none). What the user reaches from the notification
// area: a window the window manager minimised has no taskbar entry to come back from.
inline void bringBackOpenWindows(QWidget* first) {
    bringToFront(first);
    QList<QWidget*> onTop;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        // Only the program's own windows: not the icon's dock window, menus or tips.
        if (w == first || !w->isVisible() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) ||
            (w->windowFlags() & Qt::BypassWindowManagerHint))
            continue;
        clearMinimised(w);
        if (w->windowFlags() & Qt::WindowStaysOnTopHint)
            onTop.append(w);
        else
            w->raise();
    }
    for (QWidget* w : onTop)
        w->raise();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        bringToFront(modal);
    } else {
        first->activateWindow();
    }
}

// The window that has the keyboard while a dialog opens, for handing it back when the dialog
// closes: window managers that choose the next focus themselves skip tool windows (openbox
// does), and the program's windows are out of Alt+Tab, so without this no window would have
// the keyboard after a dialog.
class FocusReturn {
public:
    // Called as dialog opens; a window that is the dialog itself is nobody to go back to.
    void remember(const QWidget* dialog) {
        QWidget* active = QApplication::activeWindow();
        m_window = active != dialog ? active : nullptr;
    }
    // Called once dialog has closed: the window it came from gets the keyboard back, when it
    // is still on the screen.
    void giveBack() {
        QWidget* window = m_window;
        m_window = nullptr;
        if (window && window->isVisible() && !(window->windowState() & Qt::WindowMinimized))
            window->activateWindow();
    }

private:
    QPointer<QWidget> m_window;
};
