// Loading a guide: the download with its redirect rule, timeout and cap; the read off the loop.
#include "guide/GuideLoader.h"

#include "guide/DownloadModule.h"
#include "guide/XmltvReader.h"

#include <QThread>

// m_maxBytes has no default in the class, so it gets one here; setMaxBytes() may replace it before
// a load.
GuideLoader::GuideLoader(QObject* parent) : QObject(parent), m_maxBytes(Xmltv::MaxBytes) {}

// stop() joins the reader thread before the members go, so this can block until the reader
// returns; it emits nothing.
GuideLoader::~GuideLoader() {
    stop();
}

QString GuideLoader::addressProblem(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return QStringLiteral("番組表のアドレスは http:// か https:// で始めてください。");
    return {};
}

// Ends whichever phase is running, download or read, and emits nothing: cancel() and fail() send
// finished themselves afterwards. Every load begins with it, so read() finds m_thread null.
void GuideLoader::stop() {
    ++m_generation; // whatever the old load still sends is not for the new one
    if (m_download)
        m_download->stop();
    if (m_thread) {
        m_cancel->store(true);
        m_thread->wait(); // the reader looks at the cancel on every piece of input
        delete m_thread;
        m_thread = nullptr;
    }
    m_busy = false;
}

// When idle there is no load to report on, so no finished is sent.
void GuideLoader::cancel() {
    if (!m_busy)
        return;
    stop();
    GuideResult result;
    result.cancelled = true;
    Q_EMIT finished(result);
}

// stop() comes first, so busy() is already false when finished goes out and its receiver may start
// another load.
void GuideLoader::fail(const QString& message) {
    stop();
    GuideResult result;
    result.error = message;
    Q_EMIT finished(result);
}

void GuideLoader::read(
    std::function<GuideResult(const std::atomic_bool&, const std::function<void(int)>&)> work) {
    // A fresh flag and result for each read: progress still queued from an earlier read holds its
    // own flag, which stays set.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    m_result = std::make_shared<GuideResult>();
    m_busy = true;
    const QPointer<GuideLoader> self(this);
    auto cancel = m_cancel;
    auto result = m_result;
    m_thread = QThread::create([self, cancel, result, work = std::move(work)] {
        const auto progress = [self, cancel](int permille) {
            // Called on the reader thread; queueing makes the signal go out on the loader's
            // thread. The cancel is looked at again on delivery, because stop() may have run since
            // the call was posted.
            QMetaObject::invokeMethod(
                self.data(),
                [self, cancel, permille] {
                    if (self && !cancel->load())
                        Q_EMIT self->progress(permille, QStringLiteral("読み込み中"));
                },
                Qt::QueuedConnection);
        };
        *result = work(*cancel, progress);
    });
    // The signal comes from the reader thread and is queued, so it can arrive after stop() has
    // deleted that thread; the generation tells such a late one apart.
    connect(m_thread, &QThread::finished, this, [this, generation = m_generation] {
        if (generation == m_generation)
            readDone();
    });
    m_thread->start(QThread::LowPriority);
}

void GuideLoader::readDone() {
    // finished is sent while the thread is still winding down, and a QThread must not be deleted
    // while it runs.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_busy = false;
    // Taken into a local, with the state already cleared, because a receiver of finished may start
    // a load that replaces m_result.
    const GuideResult result = std::move(*m_result);
    m_result.reset();
    Q_EMIT finished(result);
}

void GuideLoader::loadFile(const QString& path) {
    stop();
    // Copied so that the reader thread does not touch the loader's members.
    const qint64 max = m_maxBytes;
    read([path, max](const std::atomic_bool& cancel, const std::function<void(int)>& progress) {
        return Xmltv::readFile(path, {&cancel, progress, max});
    });
}

void GuideLoader::loadUrl(const QString& address) {
    stop();
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    const QUrl typed(address.trimmed());
    const QString problem = addressProblem(typed.scheme().isEmpty() ? url : typed);
    // fail() emits finished before loadUrl() returns, and the previous load has been stopped even
    // when the new address is refused.
    if (!problem.isEmpty())
        return fail(problem);
    // Made once and kept for later loads; after a failure it stays null, so the next load tries
    // again.
    if (!m_download) {
        QString why;
        m_download = makeDownload(&why);
        if (!m_download)
            return fail(QStringLiteral("番組表を受け取る部品を開けません（%1）。").arg(why));
    }
    m_busy = true;
    const int generation = m_generation;
    Download::Handlers handlers;
    handlers.progress = [this, generation](qint64 received, qint64 total) {
        if (generation != m_generation)
            return;
        const QString what = QStringLiteral("受信中 %1 KB").arg(received / 1024);
        // For 512000 of 2048000 bytes this sends 250 permille with "500 KB".
        Q_EMIT progress(total > 0 ? static_cast<int>(received * 1000 / total) : -1, what);
    };
    handlers.finished = [this, generation](const DownloadEnd& end) {
        if (generation == m_generation)
            downloadDone(end);
    };
    m_download->start({typed, m_timeoutMs, m_maxBytes}, std::move(handlers));
    Q_EMIT progress(-1, QStringLiteral("接続中"));
}

// Only Done leaves the switch and goes on to the reading; each other kind ends in fail(). m_busy
// stays true from download to read, and both share one generation.
void GuideLoader::downloadDone(const DownloadEnd& end) {
    const QString where = end.url.toDisplayString();
    switch (end.kind) {
    case DownloadEnd::Kind::Done:
        break;
    case DownloadEnd::Kind::TooLarge:
        return fail(Xmltv::tooLargeMessage());
    case DownloadEnd::Kind::OtherScheme:
        return fail(QStringLiteral("別の方式のアドレス（%1）への転送は受け付けません。")
                        .arg(end.to.toDisplayString()));
    case DownloadEnd::Kind::HttpError:
        // reason and where are put in by one arg() call, so a "%3" inside the reason is not taken
        // for a place marker.
        return fail(QStringLiteral("サーバーがエラーを返しました（HTTP %1 %2）: %3")
                        .arg(end.status)
                        .arg(end.reason, where));
    case DownloadEnd::Kind::Timeout:
        // Divided as a double to keep fractions: 1500 ms reads "1.5". The address goes in last, so
        // percent signs in it are not replaced.
        return fail(QStringLiteral("%1 秒待っても応答がありません: %2").arg(m_timeoutMs / 1000.0).arg(where));
    case DownloadEnd::Kind::Failed:
        return fail(QStringLiteral("番組表を受け取れません（%1）: %2").arg(end.error, where));
    }
    const qint64 max = m_maxBytes;
    // The lambda holds the body itself, since end is gone by the time the thread reads it;
    // QByteArray shares its data, so the bytes are not copied.
    read([body = end.body, max](const std::atomic_bool& cancel, const std::function<void(int)>& progress) {
        return Xmltv::readBytes(body, {&cancel, progress, max});
    });
}
