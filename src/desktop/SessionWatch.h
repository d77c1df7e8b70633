// Watches for the end of the desktop session: the session manager's requests over XSMP (save
// now, end now) and the termination signals SIGTERM, SIGHUP and SIGINT.
#pragma once

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class QEventLoop;
class QSocketNotifier;
class QTimer;

class SessionWatch : public QObject {
    Q_OBJECT
public:
    // Asked when the session manager wants the data saved: at a checkpoint of either kind
    // (global or local) and before the session's end. Returns whether the save succeeded;
    // mayShowError() asks the session manager for leave to show an error to the user now.
    using Commit = std::function<bool(const std::function<bool()>& mayShowError)>;
    // Called once when the session is over: the session manager says so, or goes away after
    // the save for the session's end.
    using Die = std::function<void()>;
    // Called on SIGTERM, SIGHUP or SIGINT; the program ends afterwards whatever happens in it.
    // sessionEndSaved: the save for the session's end has been made (see sessionEnding()).
    using Terminate = std::function<void(bool sessionEndSaved)>;

    // The toolkit would join the session itself while the application is made, under libICE's
    // default handling of a lost connection (which ends the process). Call before making the
    // application; give the address back right after it, for the programs started later.
    static QByteArray keepToolkitOutOfSession();
    static void giveBackSessionAddress(const QByteArray& address);

    // Only one watch may exist at a time: it owns the process's handlers of the three signals
    // and of libICE's errors. Joins the session of SESSION_MANAGER, when there is one, off the
    // user-interface thread: the join is taken up by the event loop once the manager has
    // answered, and given up (the program runs on without the session) when it has not within
    // joinWait, as a hung manager, or a stale address that something else answers, would not.
    SessionWatch(Commit commit, Die die, Terminate terminate,
                 std::chrono::milliseconds joinWait = DefaultJoinWait, QObject* parent = nullptr);
    ~SessionWatch() override;

    static constexpr std::chrono::milliseconds DefaultJoinWait{5000};

    bool connected() const { return m_smc != nullptr; }
    // From the start until the manager has answered the join or it has been given up.
    bool joining() const { return m_join != nullptr; }
    // From a successful save for the session's end until the session manager cancels the end.
    bool sessionEnding() const { return m_ending; }

private:
    struct Xsmp;
    struct Join;

    void openSession(std::chrono::milliseconds joinWait);
    void joined();
    void giveUpJoin();
    void closeSession();
    void onSessionMessages();
    void onSaveYourself(int saveType, bool shutdown, int interactStyle);
    bool askToShowError();
    void onSessionLost();
    void onSignalPipe();

    Commit m_commit;
    Die m_die;
    Terminate m_terminate;
    QSocketNotifier* m_notifier = nullptr;

    std::shared_ptr<Join> m_join; // the join under way
    QTimer* m_joinWait = nullptr;
    void* m_smc = nullptr; // SmcConn
    QSocketNotifier* m_smNotifier = nullptr;
    bool m_joinSaveDue = false;
    int m_reading = 0;          // depth of IceProcessMessages calls under way
    bool m_lost = false;        // the connection broke
    bool m_closeWanted = false; // to be closed once the outermost read is over
    bool m_ending = false;
    bool m_died = false;
    int m_interactStyle = 0;
    bool m_interacting = false;
    QEventLoop* m_interactWait = nullptr;
};
