// Showing one of the program's windows again: a window that the window manager minimised
// comes back as well, since none of them has a taskbar entry to bring it back from.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <utility>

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

// The window that has the keyboard while a dialog (or the reminder) opens, for handing it back
// when that closes: window managers that choose the next focus themselves skip tool windows
// (openbox does), or give it to another program's window (xfwm4 after a transient closes), so
// without this the keyboard would be nowhere the user was.
//
// Every window takes part the same way, with one call as it is made:
//
//     m_focusReturn.follow(*this, [this] { return m_forms.Form1; });
//
// It then remembers the window that had the keyboard as it opens (each showing that is not the
// window manager's), and hands the keyboard back as it closes (each hiding that is not).
class FocusReturn {
public:
    FocusReturn() = default;
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;
    ~FocusReturn() { delete m_watch; }

    // Where the window it came from is gone, `fallback` (the main window) gets the keyboard
    // when that is on the screen. `window` itself, active already as it opens, is nobody to go
    // back to.
    void follow(QWidget& window, std::function<QWidget*()> fallback = {}) {
        delete m_watch;
        m_fallback = std::move(fallback);
        m_watch = new Watch(window, *this);
    }
    // Takes over what another one remembered: the chooser that follows the reminder goes
    // back where the reminder came from, and the reminder, hidden then, gives nothing back.
    void takeOver(FocusReturn& other) {
        m_window = other.m_window;
        m_remembered = other.m_remembered;
        other.forget();
    }

    // While one is alive, a hiding and showing again are no closing and opening: the chooser
    // steps aside for a message box and comes back, still owing the keyboard to where it
    // came from.
    class Hold {
    public:
        explicit Hold(FocusReturn& held) : m_held(held) { ++m_held.m_holds; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { --m_held.m_holds; }

    private:
        FocusReturn& m_held;
    };

private:
    class Watch final : public QObject {
    public:
        Watch(QWidget& window, FocusReturn& owner) : QObject(&window), m_owner(owner) {
            window.installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            const QEvent::Type type = event->type();
            if ((type == QEvent::Show || type == QEvent::Hide) && !event->spontaneous() &&
                m_owner.m_holds == 0) {
                if (type == QEvent::Show)
                    m_owner.remember(static_cast<QWidget*>(watched));
                else
                    m_owner.giveBack();
            }
            return false;
        }

    private:
        FocusReturn& m_owner;
    };

    // As the window opens, before it takes the keyboard.
    void remember(const QWidget* window) {
        QWidget* active = QApplication::activeWindow();
        m_window = active != window ? active : nullptr;
        m_remembered = m_window != nullptr;
    }
    void forget() {
        m_window = nullptr;
        m_remembered = false;
    }
    // Once the window has closed: the window it came from gets the keyboard back when it is
    // still on the screen, else the fallback when that is. When another program had the
    // keyboard, the window manager's own choice stands.
    void giveBack() {
        QWidget* window = m_window;
        const bool remembered = m_remembered;
        forget();
        if (!remembered)
            return;
        if (!onScreen(window)) {
            QWidget* fallback = m_fallback ? m_fallback() : nullptr;
            window = onScreen(fallback) ? fallback : nullptr;
        }
        if (window)
            activateAgainstWindowManager(window);
    }

    static bool onScreen(const QWidget* w) {
        return w && w->isVisible() && !(w->windowState() & Qt::WindowMinimized);
    }
    // A window manager that passes the focus on when a window is unmapped may do so after our
    // request (xfwm4 does): then the keyboard leaves the program, and the request is made once
    // more, as the program sees it go. Only within the moment after the close, so a click on
    // another program a little later is left alone.
    static void activateAgainstWindowManager(QWidget* window) {
        window->activateWindow();
        auto* watch = new QObject(window);
        QPointer<QWidget> target(window);
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, watch,
                         [watch, target](QWindow* focused) {
                             if (!focused && onScreen(target))
                                 target->activateWindow();
                             watch->deleteLater();
                         });
        QTimer::singleShot(1000, watch, [watch] { watch->deleteLater(); });
    }

    QPointer<QWidget> m_window;
    bool m_remembered = false;
    std::function<QWidget*()> m_fallback;
    QPointer<Watch> m_watch;
    int m_holds = 0;
};
