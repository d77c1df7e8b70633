// Small helpers of the file tests: a folder's entries, and a lowered file-size limit.
#pragma once

#include <QDir>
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
