// Loads a guide from a file or an http(s) address without holding up the event loop: the
// download runs on Qt Network's own machinery (in the network module, opened at the first
// download: guide/Download.h), the reading on a thread of its own. One load at a time; a new
// one, or the end of the loader, cancels the one under way.
#pragma once

#include "guide/Download.h"
#include "guide/Guide.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>

class QThread;

class GuideLoader : public QObject {
    Q_OBJECT
public:
    explicit GuideLoader(QObject* parent = nullptr);
    ~GuideLoader() override;

    // How long a download may go without a byte before it is given up.
    static constexpr int DefaultTimeoutMs = 30000;
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // The most a guide may take; less in tests.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    void loadFile(const QString& path);
    // http:// and https:// only; a redirect to another scheme is refused.
    void loadUrl(const QString& address);
    void cancel();
    bool busy() const { return m_busy; }

    // The message for an address that is not one the loader fetches, or "" when it is one.
    static QString addressProblem(const QUrl& url);

Q_SIGNALS:
    // permille < 0: how much is not known (a download without a length).
    void progress(int permille, const QString& what);
    void finished(const GuideResult& result);

private:
    void read(std::function<GuideResult(const std::atomic_bool&, const std::function<void(int)>&)> work);
    void readDone();
    void downloadDone(const DownloadEnd& end);
    void fail(const QString& message);
    void stop();

    int m_timeoutMs = DefaultTimeoutMs;
    qint64 m_maxBytes;
    bool m_busy = false;
    int m_generation = 0;
    std::unique_ptr<Download> m_download;
    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
    std::shared_ptr<GuideResult> m_result;
};
