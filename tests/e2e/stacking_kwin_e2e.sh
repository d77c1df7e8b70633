#!/usr/bin/env bash
# The reminder above the program's own windows under kwin_x11 (KDE Plasma's window manager).
STACKING_WM=kwin source "$(dirname "$0")/stacking_e2e.sh"
