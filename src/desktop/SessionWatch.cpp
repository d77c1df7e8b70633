// The signal handlers only write the signal number to a pipe (async-signal-safe); the
// event loop reads it and does the real work on the user-interface thread. The session is
// joined here rather than by the toolkit, whose client cannot tell a checkpoint from the
// session's end, passes a local checkpoint on as nothing to save, and leaves a lost
// connection to libICE's default handler, which ends the process.
#include "desktop/SessionWatch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
struct sigaction g_oldTerm {};
struct sigaction g_oldHup {};
struct sigaction g_oldInt {};

// A write to a session manager that went away must fail (libICE then reports the broken
// connection) rather than end the process. A handler, not SIG_IGN: programs the program
// starts get the default back when they are executed.
extern "C" void onBrokenPipe(int) {}

extern "C" void onTerminationSignal(int signo) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

// libICE's and libSM's default handlers end the process; a broken session connection is
// only reported here and noticed when the next read of it fails.
extern "C" void onIceIOError(IceConn) {}
extern "C" void onIceError(IceConn, Bool, int minor, unsigned long, int errorClass, int, IcePointer) {
    std::fprintf(stderr, "tivoket: session manager connection error %d (message %d)\n", errorClass, minor);
}
extern "C" void onSmcError(SmcConn, Bool, int minor, unsigned long, int errorClass, int, SmPointer) {
    std::fprintf(stderr, "tivoket: session manager protocol error %d (message %d)\n", errorClass, minor);
}

void setSmProperty(SmcConn smc, const char* name, const char* type, const QList<QByteArray>& values) {
    QList<SmPropValue> vals;
    for (const QByteArray& v : values)
        vals.append(SmPropValue{static_cast<int>(v.size()), const_cast<char*>(v.constData())});
    SmProp prop{const_cast<char*>(name), const_cast<char*>(type), static_cast<int>(vals.size()), vals.data()};
    SmProp* props[] = {&prop};
    SmcSetProperties(smc, 1, props);
}

} // namespace

// The callbacks of libSM, on the user-interface thread inside IceProcessMessages.
struct SessionWatch::Xsmp {
    static SessionWatch* watch(SmPointer data) { return static_cast<SessionWatch*>(data); }

    static void saveYourself(SmcConn, SmPointer data, int saveType, Bool shutdown, int interactStyle, Bool) {
        watch(data)->onSaveYourself(saveType, shutdown != False, interactStyle);
    }
    static void die(SmcConn, SmPointer data) {
        SessionWatch* w = watch(data);
        if (w->m_interactWait)
            w->m_interactWait->quit();
        if (w->m_died)
            return;
        w->m_died = true;
        // After the message handling: the connection is closed there, outside libICE's reading.
        QTimer::singleShot(0, w, [w] {
            w->closeSession();
            w->m_die();
        });
    }
    static void saveComplete(SmcConn, SmPointer) {}
    static void shutdownCancelled(SmcConn, SmPointer data) {
        SessionWatch* w = watch(data);
        w->m_ending = false;
        if (w->m_interactWait)
            w->m_interactWait->quit();
    }
    static void interact(SmcConn, SmPointer data) {
        SessionWatch* w = watch(data);
        w->m_interacting = true;
        if (w->m_interactWait)
            w->m_interactWait->quit();
    }
};

QByteArray SessionWatch::keepToolkitOutOfSession() {
    const QByteArray address = qgetenv("SESSION_MANAGER");
    qunsetenv("SESSION_MANAGER");
    return address;
}

void SessionWatch::giveBackSessionAddress(const QByteArray& address) {
    if (!address.isEmpty())
        qputenv("SESSION_MANAGER", address);
}

// One join of the session, shared by the thread that opens the connection and the watch that
// takes it up, gives it up, or is destroyed first.
struct SessionWatch::Join {
    std::mutex mutex;
    bool done = false;      // the open has returned
    bool abandoned = false; // nobody takes the connection up: the thread closes it
    SmcConn smc = nullptr;
    QByteArray clientId;
    QByteArray error;
};

SessionWatch::SessionWatch(Commit commit, Die die, Terminate terminate, std::chrono::milliseconds joinWait,
                           QObject* parent)
    : QObject(parent), m_commit(std::move(commit)), m_die(std::move(die)), m_terminate(std::move(terminate)) {
    openSession(joinWait);

    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SessionWatch::onSignalPipe);

    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &g_oldTerm);
    ::sigaction(SIGHUP, &sa, &g_oldHup);
    // Ctrl+C in a terminal ends the program the same way, saved; a start that asked for it to
    // be ignored (a background job of a script, nohup) keeps it ignored.
    ::sigaction(SIGINT, nullptr, &g_oldInt);
    if (g_oldInt.sa_handler != SIG_IGN)
        ::sigaction(SIGINT, &sa, nullptr);
}

SessionWatch::~SessionWatch() {
    if (m_join) {
        const std::lock_guard<std::mutex> lock(m_join->mutex);
        m_join->abandoned = true;
        // Opened, but its hand-over to the loop never ran.
        if (m_join->smc)
            SmcCloseConnection(m_join->smc, 0, nullptr);
        m_join->smc = nullptr;
    }
    closeSession();
    if (g_pipe[0] < 0)
        return;
    ::sigaction(SIGTERM, &g_oldTerm, nullptr);
    ::sigaction(SIGHUP, &g_oldHup, nullptr);
    ::sigaction(SIGINT, &g_oldInt, nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void SessionWatch::openSession(std::chrono::milliseconds joinWait) {
    struct sigaction pipe {};
    ::sigaction(SIGPIPE, nullptr, &pipe);
    if (pipe.sa_handler == SIG_DFL) {
        pipe.sa_handler = onBrokenPipe;
        sigemptyset(&pipe.sa_mask);
        pipe.sa_flags = SA_RESTART;
        ::sigaction(SIGPIPE, &pipe, nullptr);
    }
    IceSetIOErrorHandler(onIceIOError);
    IceSetErrorHandler(onIceError);
    SmcSetErrorHandler(onSmcError);
    // Read here, not by libSM in the thread: the environment is not for threads to read.
    const QByteArray address = qgetenv("SESSION_MANAGER");
    if (address.isEmpty())
        return;

    SmcCallbacks callbacks{};
    callbacks.save_yourself.callback = &Xsmp::saveYourself;
    callbacks.save_yourself.client_data = this;
    callbacks.die.callback = &Xsmp::die;
    callbacks.die.client_data = this;
    callbacks.save_complete.callback = &Xsmp::saveComplete;
    callbacks.save_complete.client_data = this;
    callbacks.shutdown_cancelled.callback = &Xsmp::shutdownCancelled;
    callbacks.shutdown_cancelled.client_data = this;

    // A session that restarted the program names the client it was (-session, read by Qt).
    const QByteArray previousId = qApp->sessionId().toLatin1();
    auto join = std::make_shared<Join>();
    m_join = join;
    // libSM's open waits for the manager's answer with no time limit. Until the thread has
    // handed the connection over, only it touches libICE and libSM; a connection nobody takes
    // up any more it closes itself. The callbacks run only where the connection is read: on
    // the user-interface thread, after the hand-over.
    auto open = [join, callbacks, address, previousId, watch = QPointer<SessionWatch>(this)]() mutable {
        char* clientId = nullptr;
        char error[256] = {};
        SmcConn smc = SmcOpenConnection(
            const_cast<char*>(address.constData()), nullptr, SmProtoMajor, SmProtoMinor,
            SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask,
            &callbacks, previousId.isEmpty() ? nullptr : const_cast<char*>(previousId.constData()), &clientId,
            sizeof error, error);
        const std::lock_guard<std::mutex> lock(join->mutex);
        join->done = true;
        if (join->abandoned) {
            if (smc)
                SmcCloseConnection(smc, 0, nullptr);
        } else {
            join->smc = smc;
            join->clientId = QByteArray(clientId ? clientId : "");
            join->error = QByteArray(error);
            // Under the lock: the watch is not destroyed meanwhile (its destructor takes it).
            QMetaObject::invokeMethod(
                watch.data(),
                [watch] {
                    if (watch)
                        watch->joined();
                },
                Qt::QueuedConnection);
        }
        std::free(clientId);
    };
    try {
        std::thread(std::move(open)).detach();
    } catch (const std::system_error& e) {
        m_join.reset();
        std::fprintf(stderr, "tivoket: cannot join the session (%s); running without it\n", e.what());
        return;
    }

    m_joinWait = new QTimer(this);
    m_joinWait->setSingleShot(true);
    connect(m_joinWait, &QTimer::timeout, this, &SessionWatch::giveUpJoin);
    m_joinWait->start(joinWait);
}

void SessionWatch::giveUpJoin() {
    if (!m_join)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_join->mutex);
        if (m_join->done)
            return; // answered just now: the hand-over is on its way
        m_join->abandoned = true;
    }
    m_join.reset();
    std::fprintf(stderr,
                 "tivoket: the session manager did not answer within %lld s; running without the session\n",
                 static_cast<long long>((m_joinWait->intervalAsDuration().count() + 999) / 1000));
}

void SessionWatch::joined() {
    if (!m_join)
        return;
    SmcConn smc = nullptr;
    QByteArray id;
    QByteArray error;
    {
        const std::lock_guard<std::mutex> lock(m_join->mutex);
        smc = m_join->smc;
        m_join->smc = nullptr;
        id = m_join->clientId;
        error = m_join->error;
    }
    m_join.reset();
    m_joinWait->stop();
    if (!smc) {
        std::fprintf(stderr, "tivoket: no session manager (%s)\n", error.constData());
        return;
    }
    m_smc = smc;
    // Only a client new to the session (not one it restarted under its old identity) gets the
    // manager's first local save request.
    m_joinSaveDue = id != qApp->sessionId().toLatin1();

    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    setSmProperty(smc, SmProgram, SmARRAY8, {program});
    setSmProperty(smc, SmCloneCommand, SmLISTofARRAY8, {program});
    setSmProperty(smc, SmRestartCommand, SmLISTofARRAY8, {program, "-session", id});
    if (const passwd* user = ::getpwuid(::geteuid()))
        setSmProperty(smc, SmUserID, SmARRAY8, {QByteArray(user->pw_name)});
    const char hint = SmRestartIfRunning;
    setSmProperty(smc, SmRestartStyleHint, SmCARD8, {QByteArray(&hint, 1)});

    m_smNotifier =
        new QSocketNotifier(IceConnectionNumber(SmcGetIceConnection(smc)), QSocketNotifier::Read, this);
    connect(m_smNotifier, &QSocketNotifier::activated, this, &SessionWatch::onSessionMessages);
}

void SessionWatch::closeSession() {
    // Not while libSM is still reading the connection further up the stack (a message box
    // shown during a save request runs a loop of its own): it would free what libSM goes on
    // to use. The outermost read closes it.
    if (m_reading > 0) {
        m_closeWanted = true;
        if (m_smNotifier)
            m_smNotifier->setEnabled(false);
        return;
    }
    m_closeWanted = false;
    if (m_smNotifier) {
        // Later: this may run inside the notifier's own signal.
        m_smNotifier->setEnabled(false);
        m_smNotifier->deleteLater();
        m_smNotifier = nullptr;
    }
    if (m_smc)
        SmcCloseConnection(static_cast<SmcConn>(m_smc), 0, nullptr);
    m_smc = nullptr;
}

void SessionWatch::onSessionMessages() {
    if (!m_smc || m_lost || m_closeWanted)
        return;
    ++m_reading;
    const IceProcessMessagesStatus status =
        IceProcessMessages(SmcGetIceConnection(static_cast<SmcConn>(m_smc)), nullptr, nullptr);
    --m_reading;
    if (status == IceProcessMessagesIOError && !m_lost) {
        m_lost = true;
        if (m_smNotifier)
            m_smNotifier->setEnabled(false);
        if (m_interactWait)
            m_interactWait->quit();
    }
    if (m_reading > 0)
        return;
    if (m_lost)
        onSessionLost();
    else if (m_closeWanted)
        closeSession();
}

void SessionWatch::onSaveYourself(int saveType, bool shutdown, int interactStyle) {
    auto* smc = static_cast<SmcConn>(m_smc);
    // A manager asks a client that has just joined for a local save; the program has only just
    // read its file, and writing it at every login would be a write nobody asked for.
    const bool joining =
        m_joinSaveDue && saveType == SmSaveLocal && !shutdown && interactStyle == SmInteractStyleNone;
    m_joinSaveDue = false;
    bool saved = true;
    // Some managers ask again within one end of the session; the end saves once.
    if (!joining && !(shutdown && m_ending)) {
        m_interactStyle = interactStyle;
        m_interacting = false;
        // No session message is read while the save runs, except when asking to show an error.
        if (m_smNotifier)
            m_smNotifier->setEnabled(false);
        saved = m_commit([this] { return askToShowError(); });
        if (m_lost || m_closeWanted)
            return; // gone while the error was shown
        if (m_smNotifier)
            m_smNotifier->setEnabled(true);
        if (saved && shutdown)
            m_ending = true;
        if (m_interacting) {
            // A failed save at the end of the session asks to cancel it.
            SmcInteractDone(smc, shutdown && !saved);
            m_interacting = false;
        }
    }
    SmcSaveYourselfDone(smc, saved);
}

bool SessionWatch::askToShowError() {
    if (m_interacting)
        return true;
    if (!m_smc || m_lost ||
        (m_interactStyle != SmInteractStyleAny && m_interactStyle != SmInteractStyleErrors))
        return false;
    if (!SmcInteractRequest(static_cast<SmcConn>(m_smc), SmDialogError, &Xsmp::interact, this))
        return false;
    QEventLoop wait;
    m_interactWait = &wait;
    if (m_smNotifier)
        m_smNotifier->setEnabled(true);
    wait.exec();
    if (m_smNotifier && !m_lost)
        m_smNotifier->setEnabled(false);
    m_interactWait = nullptr;
    return m_interacting;
}

void SessionWatch::onSessionLost() {
    closeSession();
    if (m_ending && !m_died) {
        // The manager went away after the session's end was saved: the session is over.
        m_died = true;
        std::fprintf(stderr, "tivoket: the session manager went away during the end of the session\n");
        QTimer::singleShot(0, this, [this] { m_die(); });
        return;
    }
    std::fprintf(stderr, "tivoket: the connection to the session manager was lost; running on\n");
}

void SessionWatch::onSignalPipe() {
    char bytes[16];
    bool any = false;
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        m_terminate(m_ending);
}
