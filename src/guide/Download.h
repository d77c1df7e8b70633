// One download of a guide over http(s), as the network module does it (guide/NetworkDownload,
// opened by guide/DownloadModule at the first download). Qt Network, and what it brings with
// it (Kerberos, the proxy library, the resolver), is loaded only then: a program that waits in
// the notification area, as most runs do, never holds it. Qt Core only on this side.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

struct DownloadRequest {
    QUrl url;
    int timeoutMs = 0;   // the longest a download may go without a byte
    qint64 maxBytes = 0; // the most the answer may hold
};

// How a download ended: the body, or what stopped it (the loader words the message).
struct DownloadEnd {
    enum class Kind {
        Done,        // body holds the whole answer
        TooLarge,    // the answer said or sent more than maxBytes
        OtherScheme, // a redirect to another scheme than the address's own: to
        HttpError,   // the server answered status (300 or more) with reason
        Timeout,     // no byte for timeoutMs
        Failed,      // anything else: error says what
    };
    Kind kind = Kind::Failed;
    QUrl url; // where the answer came from
    QUrl to;
    int status = 0;
    QString reason;
    QString error;
    QByteArray body;
};

class Download {
public:
    struct Handlers {
        std::function<void(qint64 received, qint64 total)> progress; // total < 0: not said
        std::function<void(const DownloadEnd&)> finished;
    };

    Download() = default;
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;
    // Ends a download under way without a word.
    virtual ~Download() = default;

    // One at a time: a start ends the download before it. Redirects are followed only within
    // the address's scheme. The handlers are called from the event loop.
    virtual void start(const DownloadRequest& request, Handlers handlers) = 0;
    // Ends the download under way, if any: its handlers are not called again.
    virtual void stop() = 0;
};

// The network module's one entry: a new download, owned by the caller.
extern "C" {
using MakeDownload = Download* (*)();
}
inline constexpr char MakeDownloadName[] = "tivoketMakeDownload";
