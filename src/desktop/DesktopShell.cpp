// Starting the TV-viewer program, or opening a file with the desktop's default application.
#include "desktop/DesktopShell.h"

#include "platform/Cp932.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Marks every descriptor above 2 to be closed by the exec. Only async-signal-safe calls: this
// runs in a child forked from a process with threads.
void closeAboveStandardOnExec() {
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    rlimit limit{};
    const int last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                         ? static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20))
                         : 1 << 16;
    for (int fd = 3; fd < last; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// Starts the program with the given arguments, detached: a child in between ends at once, so the
// program is nobody's child here and is never left a zombie. It gets the given environment,
// the standard descriptors and nothing else open, every signal in its default state and none
// blocked, in a session of its own. True when the exec succeeded.
bool startDetached(const QByteArray& file, const std::vector<QByteArray>& arguments,
                   const std::vector<QByteArray>& environment) {
    std::vector<char*> argv{const_cast<char*>(file.constData())};
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (const QByteArray& entry : environment)
        envp.push_back(const_cast<char*>(entry.constData()));
    envp.push_back(nullptr);

    int report[2]; // the exec's errno, when it fails; closed by a successful exec
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        const pid_t child = ::fork();
        if (child != 0)
            ::_exit(child < 0 ? 1 : 0);
        ::setsid();
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            ::sigaction(sig, &standard, nullptr);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        closeAboveStandardOnExec();
        ::execve(argv[0], argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n = 0;
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

// The executable named `name` in the PATH of environment; empty when there is none.
QByteArray findInPath(const QByteArray& name, const std::vector<QByteArray>& environment) {
    const auto path = std::find_if(environment.begin(), environment.end(),
                                   [](const QByteArray& entry) { return entry.startsWith("PATH="); });
    if (path == environment.end())
        return {};
    for (const QByteArray& folder : path->sliced(5).split(':')) {
        if (!folder.startsWith('/'))
            continue; // a relative entry would depend on where the program happens to run
        const QByteArray candidate = folder + "/" + name;
        if (::access(candidate.constData(), X_OK) == 0 && QFileInfo(QFile::decodeName(candidate)).isFile())
            return candidate;
    }
    return {};
}

} // namespace

DesktopShell::DesktopShell(std::vector<QByteArray> environment, QString programFolder)
    : m_environment(std::move(environment)), m_programFolder(std::move(programFolder)) {}

std::vector<QByteArray> DesktopShell::environmentNow() {
    std::vector<QByteArray> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

bool DesktopShell::open(const QByteArray& path) {
    // The setting is one file name, never a command line: nothing here goes through a
    // shell, and text that does not name an existing file starts nothing.
    const std::optional<QString> name = Cp932::decode(path);
    if (!name || name->isEmpty())
        return false;
    // Never from the working folder: a bare name is a command of the PATH, as a shell finds it;
    // a relative path is the program's own folder's.
    QString file;
    if (!name->contains(QLatin1Char('/'))) {
        const QByteArray found = findInPath(QFile::encodeName(*name), m_environment);
        if (found.isEmpty())
            return false;
        file = QFile::decodeName(found);
    } else if (name->startsWith(QLatin1Char('/'))) {
        file = *name;
    } else {
        if (m_programFolder.isEmpty())
            return false;
        file = m_programFolder + QLatin1Char('/') + *name;
    }
    const QFileInfo info(file);
    if (!info.exists())
        return false;
    file = info.absoluteFilePath();
    if (info.isFile() && info.isExecutable())
        return startDetached(QFile::encodeName(file), {}, m_environment);
    // The desktop's opener, given the same environment as a started program; Qt's own would
    // inherit what the program set for itself since (its pinned TZ). The path is absolute, so
    // the opener never reads it as an option.
    const QByteArray opener = findInPath("xdg-open", m_environment);
    if (!opener.isEmpty())
        return startDetached(opener, {QFile::encodeName(file)}, m_environment);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
