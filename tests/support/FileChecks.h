// Small helpers of the file tests: a folder's entries, a lowered file-size limit, the state
// folder pointed at a test's own, the replacements of a file counted.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Every entry of a folder, hidden ones too, sorted: what a save left behind.
inline std::vector<QString> entriesOf(const QString& folder) {
    std::vector<QString> names;
    for (const QString& n : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        names.push_back(n);
    std::sort(names.begin(), names.end());
    return names;
}

// Lowers the largest file this process may write; with SIGXFSZ ignored a write past it
// fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// XDG_STATE_HOME pointed at a folder of the test for as long as it lives.
class StateHome {
public:
    explicit StateHome(const QString& folder)
        : m_folder(folder), m_old(qgetenv("XDG_STATE_HOME")),
          m_had(qEnvironmentVariableIsSet("XDG_STATE_HOME")) {
        QDir().mkpath(folder);
        qputenv("XDG_STATE_HOME", QFile::encodeName(folder));
    }
    ~StateHome() {
        if (m_had)
            qputenv("XDG_STATE_HOME", m_old);
        else
            qunsetenv("XDG_STATE_HOME");
    }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;
    QString journalFolder() const { return m_folder + QStringLiteral("/tivoket"); }

private:
    QString m_folder;
    QByteArray m_old;
    bool m_had;
};

// Counts what the kernel saw done to a file's name since the count was made: a file renamed
// over it (a replacement) or the file itself written and closed (a write in place). The
// kernel queues each event as the call is made, so the count is complete once the calls
// have returned: nothing to wait for.
class ReplacementCount {
public:
    explicit ReplacementCount(const QString& file)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          m_name(QFile::encodeName(QFileInfo(file).fileName())) {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                                IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~ReplacementCount() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReplacementCount(const ReplacementCount&) = delete;
    ReplacementCount& operator=(const ReplacementCount&) = delete;

    bool watching() const { return m_fd >= 0; }

    // The replacements and writes since the last call.
    int take() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0 && std::strcmp(event->name, m_name.constData()) == 0)
                    ++count;
                p += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int m_fd;
    QByteArray m_name;
};
