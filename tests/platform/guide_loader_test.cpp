// The guide loader over real HTTP on the loopback: a guide served plain and gzip, followed
// redirects within the scheme, and each way a download fails told with its message; a
// server that never answers is given up after the loader's own timeout while the event loop
// goes on.
#include "guide/GuideLoader.h"

#include "Gzip.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QByteArray weekFile() {
    QFile f(QStringLiteral(TIVOKET_TEST_DATA "/guide/week.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Answers each request by its path with a canned response; an unknown path gets none at all.
class CannedServer {
public:
    // Without a port given, listen() takes a free one, which url() reads back. The server lives in
    // the test's own thread and answers only while an event loop runs there, as during the wait in
    // load().
    CannedServer() {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request may arrive in pieces, so they are gathered per socket until the
                    // blank line that ends the headers.
                    m_requests[s] += s->readAll();
                    const QByteArray& r = m_requests[s];
                    if (!r.contains("\r\n\r\n"))
                        return;
                    // The request line "GET /plain HTTP/1.1" split at its spaces has /plain at
                    // index 1.
                    const QByteArray path = r.split(' ').value(1);
                    const auto found = m_responses.find(path);
                    if (found != m_responses.end())
                        s->write(found->second);
                    // disconnectFromHost still sends what is queued before it closes. For a body
                    // without a stated length, this close marks its end; for an unknown path the
                    // socket stays open and the client keeps waiting.
                    if (found != m_responses.end())
                        s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }
    // The head is the status plus any further header lines, joined by CRLF but without one at the
    // end. "404 Not Found" with the body "no" gets Content-Length: 2. Passing false for length
    // leaves that header out, for a chunked body or one that ends with the connection.
    void respond(const QByteArray& path, const QByteArray& head, const QByteArray& body = {},
                 bool length = true) {
        QByteArray r = "HTTP/1.1 " + head + "\r\nConnection: close\r\n";
        if (length)
            r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        m_responses[path] = r + "\r\n" + body;
    }

private:
    QTcpServer m_server;
    std::map<QByteArray, QByteArray> m_responses;
    std::map<QTcpSocket*, QByteArray> m_requests;
};

GuideResult load(GuideLoader& loader, const QString& address) {
    // The spy must exist before loadUrl, as finished may be emitted before that call returns.
    // Waiting would then look for a second signal and run the full 15 seconds, hence the isEmpty
    // check. After a time-out the caller gets a default GuideResult.
    QSignalSpy done(&loader, &GuideLoader::finished);
    loader.loadUrl(address);
    if (done.isEmpty()) {
        EXPECT_TRUE(done.wait(15000)) << address.toStdString();
    }
    return done.isEmpty() ? GuideResult{} : done.front().front().value<GuideResult>();
}

TEST(GuideLoader, ReadsAGuideServedPlainOrGzipAndFollowsRedirectsWithinTheScheme) {
    CannedServer server;
    const QByteArray week = weekFile();
    server.respond("/plain", "200 OK", week);
    server.respond("/gz", "200 OK", gzip(week));
    // Here a header labels the body as gzip; /gz sends the same bytes without one, so there the
    // content has to be recognised unaided.
    server.respond("/encoded", "200 OK\r\nContent-Encoding: gzip", gzip(week));
    server.respond("/moved", "302 Found\r\nLocation: /plain");
    // A single chunk: its size in hexadecimal (300 bytes would be 12c), the data, then the zero
    // chunk that ends the body.
    server.respond("/chunked", "200 OK\r\nTransfer-Encoding: chunked",
                   QByteArray::number(week.size(), 16) + "\r\n" + week + "\r\n0\r\n\r\n", false);
    GuideLoader loader;
    for (const char* path : {"/plain", "/gz", "/encoded", "/moved", "/chunked"}) {
        const GuideResult r = load(loader, server.url(path));
        EXPECT_TRUE(r.ok()) << path << ": " << r.error.toStdString();
        EXPECT_EQ(r.guide.programmes.size(), 4u) << path;
        EXPECT_FALSE(loader.busy());
    }
}

TEST(GuideLoader, TellsEachWayADownloadFails) {
    CannedServer server;
    server.respond("/missing", "404 Not Found", "no");
    server.respond("/broken", "500 Internal Server Error", "no");
    server.respond("/to-https", "301 Moved Permanently\r\nLocation: https://127.0.0.1:1/guide.xml");
    server.respond("/to-ftp", "302 Found\r\nLocation: ftp://127.0.0.1/guide.xml");
    // Both bodies exceed the limit of 1024 bytes. This one announces 4096 in its Content-Length;
    // /big-unsaid shows its size only as the bytes arrive.
    server.respond("/big", "200 OK", QByteArray(4096, ' '));
    server.respond("/big-unsaid", "200 OK", QByteArray(4096, ' '), false);
    server.respond("/html", "200 OK\r\nContent-Type: text/html", "<html><body>login</body></html>");
    GuideLoader loader;
    loader.setMaxBytes(1024);
    struct Case {
        const char* path;
        QString message;
    };
    const Case cases[] = {
        {"/missing", u("サーバーがエラーを返しました（HTTP 404 Not Found）: ") + server.url("/missing")},
        {"/broken",
         u("サーバーがエラーを返しました（HTTP 500 Internal Server Error）: ") + server.url("/broken")},
        {"/to-https", u("別の方式のアドレス（https://127.0.0.1:1/guide.xml）への転送は受け付けません。")},
        {"/to-ftp", u("別の方式のアドレス（ftp://127.0.0.1/guide.xml）への転送は受け付けません。")},
        {"/big", u("番組表が大きすぎます（200 MB まで）。")},
        {"/big-unsaid", u("番組表が大きすぎます（200 MB まで）。")},
        {"/html", u("XMLTV の番組表ではありません（最初の要素が <html> です）。")},
    };
    for (const Case& c : cases) {
        const GuideResult r = load(loader, server.url(c.path));
        // Only the start is compared, so a message may carry further detail after it.
        EXPECT_TRUE(r.error.startsWith(c.message)) << c.path << ": " << r.error.toStdString();
        EXPECT_TRUE(r.guide.programmes.empty()) << c.path;
    }
    EXPECT_EQ(load(loader, QStringLiteral("ftp://127.0.0.1/guide.xml")).error,
              u("番組表のアドレスは http:// か https:// で始めてください。"));
}

TEST(GuideLoader, GivesUpOnAServerThatNeverAnswersWhileTheLoopGoesOn) {
    CannedServer server; // "/silent" has no response: the connection stays open, silent
    GuideLoader loader;
    loader.setTimeoutMs(1500);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(100);
    QElapsedTimer clock;
    clock.start();
    const GuideResult r = load(loader, server.url("/silent"));
    EXPECT_EQ(r.error, u("1.5 秒待っても応答がありません: ") + server.url("/silent"));
    // The bound lies under 1500 because a timer may fire slightly early. Ticks of 100 ms would
    // come to about 15, so asking for 10 leaves room for a slow machine.
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_GE(ticks, 10); // the loop ran all the while

    // Cancelled while it waits: the answer is the cancel, at once.
    QSignalSpy done(&loader, &GuideLoader::finished);
    loader.loadUrl(server.url("/silent"));
    EXPECT_TRUE(loader.busy());
    loader.cancel();
    // No loop has run since cancel(), so the signal must have been emitted before that call
    // returned.
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done.front().front().value<GuideResult>().cancelled);
    // The wait outlasts the time-out of 1500 ms, so a timer left running by the cancel would show
    // up as a second signal.
    EXPECT_FALSE(done.wait(2000)); // and nothing after it
}

} // namespace
