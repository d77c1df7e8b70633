// Watches for the end of the desktop session: the session manager's commit-data request
// and the termination signals SIGTERM, SIGHUP and SIGINT.
#pragma once

#include <QObject>
#include <functional>

class QSessionManager;
class QSocketNotifier;

class SessionWatch : public QObject {
    Q_OBJECT
public:
    // Asked when the session manager wants the session to end. Returns whether it may end;
    // mayShowError() asks the session manager for leave to show an error to the user.
    using EndQuery = std::function<bool(const std::function<bool()>& mayShowError)>;
    // Called on SIGTERM, SIGHUP or SIGINT; the program ends afterwards whatever happens in it.
    using Terminate = std::function<void()>;

    // Only one watch may exist at a time: it owns the process's handlers of the three signals.
    SessionWatch(EndQuery endQuery, Terminate terminate, QObject* parent = nullptr);
    ~SessionWatch() override;

    // What the commit-data request does, for a manager given by the caller.
    void commitData(QSessionManager& manager);

private:
    void onSignalPipe();

    EndQuery m_endQuery;
    Terminate m_terminate;
    QSocketNotifier* m_notifier = nullptr;
};
