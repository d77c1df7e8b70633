// Small helpers of the file tests: a folder's entries, a lowered file-size limit, the state
// folder pointed at a test's own.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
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
        : m_folder(folder), m_old(qgetenv("XDG_STATE_HOME")), m_had(qEnvironmentVariableIsSet("XDG_STATE_HOME")) {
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
