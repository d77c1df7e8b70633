// Keeps every window of the program out of the taskbar and the pager: the program is
// reached through its notification-area icon and its own windows.
#pragma once

class QApplication;

// Installs an application-wide filter that marks each top-level window, just before it is
// mapped, with _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER (X11 only).
void installTaskbarHint(QApplication& app);
