#!/usr/bin/python3
# Reads a program's windows as a screen reader does, through AT-SPI on the session bus of
# DBUS_SESSION_BUS_ADDRESS.
#
#     atspi_tree.py tree APP      # every object of APP, one a line: depth, role|name|description;
#                                 # a table adds a line "columns: <what is said for each column>"
#     atspi_tree.py events FILE   # until killed: each object that comes to be shown, and each
#                                 # window activated, as "event|role|name|description" lines
#     atspi_tree.py focus APP     # the object of APP that has the keyboard: "window|role|name",
#                                 # the window's name first; nothing when none has it
# Line breaks inside a text are written as "\n".
import sys

import pyatspi


def text(value):
    return (value or "").replace("\n", "\\n")


def line(acc):
    return "%s|%s|%s" % (acc.getRoleName(), text(acc.name), text(acc.description))


def walk(acc, depth, out):
    try:
        out.append("  " * depth + line(acc))
        if acc.getRole() == pyatspi.ROLE_TABLE:
            table = acc.queryTable()
            out.append("  " * depth + "  columns: " + ", ".join(table.getColumnDescription(i) for i in range(table.nColumns)))
            return  # the cells are the grid's data, read through the table
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1, out)
    except Exception as e:  # an object that went away while it was read
        out.append("  " * depth + "gone: %s" % e)


def tree(name):
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            walk(app, 0, out)
    print("\n".join(out))


def focused(acc, window):
    try:
        states = acc.getState()
        if states.contains(pyatspi.STATE_FOCUSED):
            return "%s|%s|%s" % (text(window.name), acc.getRoleName(), text(acc.name))
        if acc.getRole() == pyatspi.ROLE_TABLE:
            return None
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
                found = focused(child, window)
                if found:
                    return found
    except Exception:  # an object that went away while it was read
        pass
    return None


def focus(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != name:
            continue
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                found = focused(window, window)
                if found:
                    print(found)
                    return


def events(path):
    out = open(path, "a", buffering=1)

    def seen(event):
        try:
            if event.type.startswith("object:state-changed:showing") and not event.detail1:
                return
            out.write("%s|%s\n" % (event.type, line(event.source)))
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(seen, "object:state-changed:showing", "window:activate")
    open(path + ".ready", "w").close()
    pyatspi.Registry.start()


if __name__ == "__main__":
    if sys.argv[1] == "tree":
        tree(sys.argv[2])
    elif sys.argv[1] == "focus":
        focus(sys.argv[2])
    else:
        events(sys.argv[2])
