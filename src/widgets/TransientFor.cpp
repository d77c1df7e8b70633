// A window kept above another as its transient, without Qt's modality between the two.
#include "widgets/TransientFor.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

void followAsTransientOf(QWidget& child, QWidget& parent) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !child.isVisible() || !parent.isVisible())
        return;
    const auto parentId = static_cast<xcb_window_t>(parent.winId());
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(child.winId()),
                        XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &parentId);
    xcb_flush(x11->connection());
}
