// The signal handlers only write the signal number to a pipe (async-signal-safe); the
// event loop reads it and does the real work on the user-interface thread.
#include "desktop/SessionWatch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
struct sigaction g_oldTerm {};
struct sigaction g_oldHup {};
struct sigaction g_oldInt {};

extern "C" void onTerminationSignal(int signo) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

SessionWatch::SessionWatch(Commit commit, Die die, Terminate terminate, QObject* parent)
    : QObject(parent), m_commit(std::move(commit)), m_die(std::move(die)), m_terminate(std::move(terminate)) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, &SessionWatch::commitData);
        // The session manager's "die" reaches the program only as a quit event sent to the
        // application, which would otherwise close the windows one by one (and the main
        // window answers a close with the exit question).
        app->installEventFilter(this);
    }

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

void SessionWatch::commitData(QSessionManager& manager) {
    // Saving is all: the program ends only when the session manager says so afterwards. A
    // failed save asks to cancel, which the manager heeds only when the session is ending.
    const bool saved = m_commit([&manager] { return manager.allowsErrorInteraction(); });
    if (!saved)
        manager.cancel();
}

bool SessionWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && m_die)
        return m_die();
    return QObject::eventFilter(watched, event);
}

void SessionWatch::onSignalPipe() {
    char bytes[16];
    bool any = false;
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        m_terminate();
}
