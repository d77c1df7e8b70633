// A window kept above another by the window manager or compositor (a transient parent), without
// Qt's modality counting the two as one family.
//
// Qt's window modality follows transient parents: with the reminder a transient of the main
// window, a window-modal dialog of the main window (the row editor, a message box) would block
// the reminder, and the reminder's window-modal snooze dialog would block the main window. So
// the parent is Qt's only while the native window is mapped, which is when the X11 plugin writes
// WM_TRANSIENT_FOR and the Wayland plugin sends xdg_toplevel.set_parent; both stay after.
#pragma once

#include <QWidget>
#include <QWindow>

// Runs `map`, which makes `child` visible, with `parent` as its transient parent (none: as Qt
// would have it, on X11 a transient of the whole program).
template <class Map> void mapAsTransientOf(QWidget& child, QWidget* parent, Map map) {
    child.winId();
    QWindow* window = child.windowHandle();
    if (parent && window) {
        parent->winId();
        window->setTransientParent(parent->windowHandle());
    }
    map();
    if (window)
        window->setTransientParent(nullptr);
}

// Makes the shown `child` a transient of the shown `parent` for the window manager, where that can
// change after mapping (X11); elsewhere it stays as it was shown.
void followAsTransientOf(QWidget& child, QWidget& parent);
