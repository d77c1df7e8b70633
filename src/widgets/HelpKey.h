// The F1 key: opens the help topic of the focused control, or of its nearest parent with one.
//
// app/ installs it once, after creating the HelpWindow and before the windows are shown:
//
//     installHelpKey(app, help);
//
// A widget's help context is its dynamic property "HelpContext" (int):
//     widget->setProperty("HelpContext", 9);
#pragma once

class QApplication;
class QObject;
class QWidget;
class HelpService;

// The first non-zero "HelpContext" from `widget` up through its parents; 0 when none has one.
int helpContextFor(const QWidget* widget);

// Installs an application-wide filter, so every window (modal dialogs and message boxes
// included) answers F1: the focused widget (the active window when nothing has the focus)
// gives the context, and a context of 0 opens nothing. The filter belongs to `app`;
// `help` must live as long as the application.
QObject* installHelpKey(QApplication& app, HelpService& help);
