// The network module: a guide's download with Qt Network, its redirect rule, timeout and cap.
// Built as a shared module of its own, kept inside the program and opened at the first
// download (guide/DownloadModule); it exports nothing but its maker.
#include "guide/Download.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <optional>

namespace {

class NetworkDownload final : public Download {
public:
    ~NetworkDownload() override { stop(); }

    void start(const DownloadRequest& request, Handlers handlers) override {
        stop();
        m_handlers = std::move(handlers);
        m_maxBytes = request.maxBytes;
        QNetworkRequest get(request.url);
        // Redirects are followed only within the scheme asked for: no https page may hand the
        // request on to plain http, nor http to anything but http.
        get.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
        get.setMaximumRedirectsAllowed(5);
        get.setTransferTimeout(request.timeoutMs);
        get.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tivoket"));
        QNetworkReply* reply = m_network.get(get);
        m_reply = reply;
        const QString scheme = request.url.scheme().toLower();
        QObject::connect(reply, &QNetworkReply::redirected, &m_context,
                         [this, reply, scheme](const QUrl& to) {
                             if (to.scheme().toLower() != scheme) {
                                 m_problem = DownloadEnd::Kind::OtherScheme;
                                 m_to = to;
                                 reply->abort();
                                 return;
                             }
                             Q_EMIT reply->redirectAllowed();
                         });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context, [this, reply] {
            if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > m_maxBytes)
                tooLarge(reply);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this, reply] {
            m_body += reply->readAll();
            if (m_body.size() > m_maxBytes)
                tooLarge(reply);
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, &m_context,
                         [this](qint64 received, qint64 total) {
                             if (m_handlers.progress)
                                 m_handlers.progress(received, total > 0 ? total : -1);
                         });
        QObject::connect(reply, &QNetworkReply::finished, &m_context, [this, reply] { done(reply); });
    }

    void stop() override {
        if (m_reply) {
            m_reply->disconnect(&m_context);
            m_reply->abort();
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        m_problem.reset();
        m_to = QUrl();
        m_body = QByteArray();
    }

private:
    void tooLarge(QNetworkReply* reply) {
        m_problem = DownloadEnd::Kind::TooLarge;
        m_body = QByteArray();
        reply->abort();
    }

    void done(QNetworkReply* reply) {
        if (reply != m_reply)
            return;
        reply->deleteLater();
        m_reply = nullptr;
        DownloadEnd end;
        end.url = reply->url();
        end.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_problem) {
            end.kind = *m_problem;
            end.to = m_to;
        } else if (end.status >= 300 && end.status < 400 &&
                   reply->url()
                           .resolved(reply->header(QNetworkRequest::LocationHeader).toUrl())
                           .scheme()
                           .toLower() != reply->url().scheme().toLower()) {
            // A redirect Qt does not follow itself: to a scheme it has no access for (ftp:, file:).
            end.kind = DownloadEnd::Kind::OtherScheme;
            end.to = reply->url().resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
        } else if (end.status >= 300) {
            end.kind = DownloadEnd::Kind::HttpError;
            end.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        } else {
            switch (reply->error()) {
            case QNetworkReply::NoError:
                end.kind = DownloadEnd::Kind::Done;
                end.body = std::exchange(m_body, {}) + reply->readAll();
                break;
            case QNetworkReply::OperationCanceledError:
            case QNetworkReply::TimeoutError:
                end.kind = DownloadEnd::Kind::Timeout;
                break;
            default:
                end.kind = DownloadEnd::Kind::Failed;
                end.error = reply->errorString();
                break;
            }
        }
        m_problem.reset();
        m_to = QUrl();
        m_body = QByteArray();
        // The last thing done here: the handler may start the next download, or end this one.
        const auto finished = m_handlers.finished;
        if (finished)
            finished(end);
    }

    QNetworkAccessManager m_network;
    QObject m_context; // the receiver of the reply's signals, so that stop() can cut them all
    QPointer<QNetworkReply> m_reply;
    Handlers m_handlers;
    qint64 m_maxBytes = 0;
    std::optional<DownloadEnd::Kind> m_problem; // why the download ended itself
    QUrl m_to;
    QByteArray m_body;
};

} // namespace

extern "C" Q_DECL_EXPORT Download* tivoketMakeDownload() {
    return new NetworkDownload;
}
