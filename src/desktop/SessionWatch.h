// Watches for the end of the desktop session: the session manager's requests (save now, end
// now) and the termination signals SIGTERM, SIGHUP and SIGINT.
#pragma once

#include <QObject>
#include <functional>

class QSessionManager;
class QSocketNotifier;

class SessionWatch : public QObject {
    Q_OBJECT
public:
    // Asked when the session manager wants the data saved: at a checkpoint of a session that
    // goes on as well as before its end, which the request does not tell apart. Returns
    // whether the save succeeded; mayShowError() asks the session manager for leave to show
    // an error to the user now.
    using Commit = std::function<bool(const std::function<bool()>& mayShowError)>;
    // Called when the session manager tells the program to end (the session is over). Returns
    // false to let the request go on to the toolkit, when the program is ending already.
    using Die = std::function<bool()>;
    // Called on SIGTERM, SIGHUP or SIGINT; the program ends afterwards whatever happens in it.
    using Terminate = std::function<void()>;

    // Only one watch may exist at a time: it owns the process's handlers of the three signals.
    SessionWatch(Commit commit, Die die, Terminate terminate, QObject* parent = nullptr);
    ~SessionWatch() override;

    // What the commit-data request does, for a manager given by the caller.
    void commitData(QSessionManager& manager);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSignalPipe();

    Commit m_commit;
    Die m_die;
    Terminate m_terminate;
    QSocketNotifier* m_notifier = nullptr;
};
