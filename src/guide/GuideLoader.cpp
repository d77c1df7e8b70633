// Loading a guide: the download with its redirect rule, timeout and cap; the read off the loop.
#include "guide/GuideLoader.h"

#include "guide/XmltvReader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

GuideLoader::GuideLoader(QObject* parent) : QObject(parent), m_maxBytes(Xmltv::MaxBytes) {}

GuideLoader::~GuideLoader() {
    stop();
}

QString GuideLoader::addressProblem(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QStringLiteral("番組表のアドレスは http:// か https:// で始めてください。");
    return {};
}

void GuideLoader::stop() {
    ++m_generation; // whatever the old load still sends is not for the new one
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_body = QByteArray();
    if (m_thread) {
        m_cancel->store(true);
        m_thread->wait(); // the reader looks at the cancel on every piece of input
        delete m_thread;
        m_thread = nullptr;
    }
    m_busy = false;
}

void GuideLoader::cancel() {
    if (!m_busy)
        return;
    stop();
    GuideResult result;
    result.cancelled = true;
    Q_EMIT finished(result);
}

void GuideLoader::fail(const QString& message) {
    stop();
    GuideResult result;
    result.error = message;
    Q_EMIT finished(result);
}

void GuideLoader::read(std::function<GuideResult(const std::atomic_bool&, const std::function<void(int)>&)> work) {
    m_cancel = std::make_shared<std::atomic_bool>(false);
    m_result = std::make_shared<GuideResult>();
    m_busy = true;
    const QPointer<GuideLoader> self(this);
    auto cancel = m_cancel;
    auto result = m_result;
    m_thread = QThread::create([self, cancel, result, work = std::move(work)] {
        const auto progress = [self, cancel](int permille) {
            QMetaObject::invokeMethod(self.data(), [self, cancel, permille] {
                if (self && !cancel->load())
                    Q_EMIT self->progress(permille, QStringLiteral("読み込み中"));
            }, Qt::QueuedConnection);
        };
        *result = work(*cancel, progress);
    });
    connect(m_thread, &QThread::finished, this, [this, generation = m_generation] {
        if (generation == m_generation)
            readDone();
    });
    m_thread->start(QThread::LowPriority);
}

void GuideLoader::readDone() {
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_busy = false;
    const GuideResult result = std::move(*m_result);
    m_result.reset();
    Q_EMIT finished(result);
}

void GuideLoader::loadFile(const QString& path) {
    stop();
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
    if (!problem.isEmpty())
        return fail(problem);
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(typed);
    // Redirects are followed only within the scheme asked for: no https page may hand the
    // request on to plain http, nor http to anything but http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(m_timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tivoket"));
    m_busy = true;
    m_replyProblem.clear();
    m_body.clear();
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    const QString scheme = typed.scheme().toLower();
    connect(reply, &QNetworkReply::redirected, this, [this, reply, scheme](const QUrl& to) {
        if (to.scheme().toLower() != scheme) {
            m_replyProblem = QStringLiteral("別の方式のアドレス（%1）への転送は受け付けません。").arg(to.toDisplayString());
            reply->abort();
            return;
        }
        Q_EMIT reply->redirectAllowed();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > m_maxBytes) {
            m_replyProblem = Xmltv::tooLargeMessage();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        m_body += reply->readAll();
        if (m_body.size() > m_maxBytes) {
            m_replyProblem = Xmltv::tooLargeMessage();
            m_body = QByteArray();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        const QString what = QStringLiteral("受信中 %1 KB").arg(received / 1024);
        Q_EMIT progress(total > 0 ? static_cast<int>(received * 1000 / total) : -1, what);
    });
    connect(reply, &QNetworkReply::finished, this, &GuideLoader::downloadDone);
    Q_EMIT progress(-1, QStringLiteral("接続中"));
}

void GuideLoader::downloadDone() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || reply != m_reply)
        return;
    reply->deleteLater();
    m_reply = nullptr;
    if (!m_replyProblem.isEmpty())
        return fail(m_replyProblem);
    const QString where = reply->url().toDisplayString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        // A redirect Qt does not follow itself: to a scheme it has no access for (ftp:, file:).
        const QUrl to = reply->url().resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
        if (to.scheme().toLower() != reply->url().scheme().toLower())
            return fail(QStringLiteral("別の方式のアドレス（%1）への転送は受け付けません。").arg(to.toDisplayString()));
    }
    if (status >= 300) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return fail(QStringLiteral("サーバーがエラーを返しました（HTTP %1 %2）: %3").arg(status).arg(reason, where));
    }
    switch (reply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return fail(QStringLiteral("%1 秒待っても応答がありません: %2").arg(m_timeoutMs / 1000.0).arg(where));
    default:
        return fail(QStringLiteral("番組表を受け取れません（%1）: %2").arg(reply->errorString(), where));
    }
    m_body += reply->readAll();
    const qint64 max = m_maxBytes;
    read([body = std::exchange(m_body, {}), max](const std::atomic_bool& cancel, const std::function<void(int)>& progress) {
        return Xmltv::readBytes(body, {&cancel, progress, max});
    });
}
