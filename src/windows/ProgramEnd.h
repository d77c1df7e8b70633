// How the program ends, and what it writes then, in one place: the exit question answered yes,
// the session manager's save request and the session's end, a termination signal. Made before
// the windows (a signal during the start waits for the loop and ends the program then), told of
// the main window and the reminder engine once they are there.
//
//     ProgramEnd end(forms, services);
//     SessionWatch session([&end](auto& mayShowError) { return end.commitSession(mayShowError); },
//                          [&end] { end.sessionOver(); },
//                          [&end](bool sessionEndSaved) { end.signalled(sessionEndSaved); });
//     ... the windows and the engine are made ...
//     end.watch(*forms.Form1, engine);
//     connect(&end, &ProgramEnd::ended, app, &QCoreApplication::quit, Qt::QueuedConnection);
#pragma once

#include "windows/Forms.h"

#include <QObject>
#include <functional>

struct Services;
class ReminderEngine;

class ProgramEnd : public QObject {
    Q_OBJECT
public:
    ProgramEnd(Forms& forms, Services& services);

    // From now on the exit question of this window ends the program, and the end stops the
    // engine's checks and closes the window for good.
    void watch(TForm1& main, ReminderEngine& engine);

    // The exit question answered yes: saves and ends; a refused save is shown and the program
    // runs on.
    void exit();
    // The session manager asks for the data to be saved, at a checkpoint or before the end of
    // the session: saves and runs on. Returns false when the save failed; the error is shown at
    // once when mayShowError (if given) allows it, else right after the request.
    bool commitSession(const std::function<bool()>& mayShowError = {});
    // The end of the desktop session: ends without the exit question, saving first (as
    // terminate() does) unless the settings file already holds what the window holds.
    // Returns the exit code.
    int endSession();
    // A termination signal: saves once and ends in any case. Returns the exit code: 0 when
    // saved; 1 when the save was refused, after the whole new content went to a rescue copy in
    // the user's state folder (the error and the copy's place go to stderr).
    int terminate();

    // The session manager says the session is over: endSession(), then every running loop ends.
    void sessionOver();
    // A termination signal came: after the save for the session's end only what changed since
    // is written (endSession()), else terminate(); then every running loop ends (a modal box's
    // too), with the code of the end.
    void signalled(bool sessionEndSaved);

    bool hasEnded() const { return m_ended; }
    // The code the process ends with once it has ended.
    int exitCode() const { return m_code; }

Q_SIGNALS:
    // The program has ended: the loop is to stop.
    void ended();

private:
    void end(int code);

    Forms& m_forms;
    Services& m_services;
    ReminderEngine* m_engine = nullptr;
    bool m_ended = false;
    int m_code = 0;
};
