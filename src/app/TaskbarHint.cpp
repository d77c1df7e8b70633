// The X11 side of the taskbar hint. Qt merges _NET_WM_STATE atoms already present on an
// unmapped window with its own, so atoms set at the show event survive the mapping.
#include "app/TaskbarHint.h"

#include "windows/MainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The 0 asks the server to create the atom if it does not exist yet, so XCB_ATOM_NONE means that
// the request failed, not that the name is unknown. Waiting for the reply costs one round trip per
// name.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

class TaskbarHintFilter final : public QObject {
public:
    TaskbarHintFilter(QObject* parent, xcb_connection_t* connection)
        : QObject(parent), m_connection(connection) {
        m_state = internAtom(connection, "_NET_WM_STATE");
        m_skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
        m_skipPager = internAtom(connection, "_NET_WM_STATE_SKIP_PAGER");
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
            widget->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
            return false;
        // The main window stays in the task list while it is shown, so that Alt+Tab reaches it
        // and the window manager gives it the keyboard back when one of its dialogs closes.
        if (qobject_cast<TForm1*>(widget))
            return false;
        mark(static_cast<xcb_window_t>(widget->winId()));
        return false;
    }

private:
    void mark(xcb_window_t window) {
        if (m_state == XCB_ATOM_NONE)
            return;
        std::vector<xcb_atom_t> atoms;
        // The length counts 32-bit units, so up to 1024 atoms are read. A window without the
        // property answers with format 0, which leaves the list empty.
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, window, m_state, XCB_ATOM_ATOM, 0, 1024);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr)) {
            if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
                const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
                // The length is in bytes: 12 bytes make 3 atoms. They are copied out because the
                // reply is freed below.
                atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
            }
            std::free(reply);
        }
        // An atom already there is not added twice, so a window that is hidden and shown again
        // keeps the same list.
        for (xcb_atom_t wanted : {m_skipTaskbar, m_skipPager}) {
            if (wanted != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), wanted) == atoms.end())
                atoms.push_back(wanted);
        }
        // Replacing writes the whole list, so the atoms read above must be part of it or they
        // would be lost.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
        // xcb buffers its requests; the flush sends the change now instead of with some later
        // request.
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_state = XCB_ATOM_NONE;
    xcb_atom_t m_skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t m_skipPager = XCB_ATOM_NONE;
};

} // namespace

void installTaskbarHint(QApplication& app) {
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return; // not on X11: Wayland compositors decide taskbar entries themselves
    app.installEventFilter(new TaskbarHintFilter(&app, x11->connection()));
}
