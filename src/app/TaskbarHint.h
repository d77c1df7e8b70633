// Keeps the program's windows out of the taskbar and the pager: the program is reached
// through its notification-area icon and its own windows. The main window alone stays in
// the task list while it is shown, as window managers' Alt+Tab and their choice of the next
// focus skip what is kept out of it.
#pragma once

class QApplication;

// Installs an application-wide filter that marks each top-level window but the main window, just
// before it is
// mapped, with _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER (X11 only).
void installTaskbarHint(QApplication& app);
