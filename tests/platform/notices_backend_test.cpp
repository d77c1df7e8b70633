// The desktop notices on a private D-Bus bus with a fake notification server: what each call
// carries, replacement and withdrawal by id, the choices, and no server at all.
#include "desktop/DBusNotices.h"

#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QIcon>
#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Readable failures instead of UTF-16 units.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Both fake servers use this as their bus name and as the process's name for their connection, so
// a test can have only one of them up at a time.
const QString Name = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

// A notification server on its own connection, answering as the desktop's servers do: Notify
// gives a new id, or the replaced one; CloseNotification closes with reason 3.
class FakeServer : public QDBusVirtualObject {
public:
    // This server stays in the test's thread, so it answers only while the test runs the event
    // loop, in eventually() or qWait(). Between such waits nothing is answered, which the tests on
    // quick succession rely on. The object is registered before the name, so a client that sees
    // the name can already call it.
    explicit FakeServer(QStringList capabilities)
        : m_connection(QDBusConnection::connectToBus(QString::fromStdString(g_bus.address), Name)),
          m_capabilities(std::move(capabilities)) {
        EXPECT_TRUE(m_connection.registerVirtualObject(Path, this));
        EXPECT_TRUE(m_connection.registerService(Name));
    }
    ~FakeServer() override {
        m_connection.unregisterService(Name);
        const QString name = m_connection.name();
        // The member holds a reference that would keep the connection open, so it is emptied
        // before the disconnect. The name was copied first, as it cannot be read from the emptied
        // member.
        m_connection = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Calls are recorded before they are judged, so even one that gets an error reply shows up
        // in the tests' counts and order.
        calls.push_back(message);
        const QString member = message.member();
        if (member == QLatin1String("GetCapabilities") && message.signature().isEmpty()) {
            connection.send(message.createReply(QVariant(m_capabilities)));
        } else if (member == QLatin1String("Notify") &&
                   message.signature() == QLatin1String("susssasa{sv}i")) {
            const uint replaces = message.arguments().at(1).toUInt();
            // A call that replaces nothing gets the next number, 41 for the first since m_lastId
            // starts at 40; one that replaces 41 gets 41 back and uses up no number. The signature
            // was checked first, so a call with wrong argument types ends in the error branch.
            connection.send(message.createReply(QVariant(replaces != 0 ? replaces : ++m_lastId)));
        } else if (member == QLatin1String("CloseNotification") &&
                   message.signature() == QLatin1String("u")) {
            connection.send(message.createReply());
            // The reply goes out before the signal, both on one connection, so the client receives
            // them in this order.
            signal(QStringLiteral("NotificationClosed"), {message.arguments().at(0), 3u});
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
        }
        return true;
    }

    // Lets a test play the user or the desktop: the signal is broadcast with whatever id it is
    // given, including ids this server never handed out.
    void signal(const QString& member, const QVariantList& arguments) {
        QDBusMessage s = QDBusMessage::createSignal(Path, Name, member);
        s.setArguments(arguments);
        m_connection.send(s);
    }

    std::vector<QDBusMessage> calls;
    // Returns copies of the calls so far, so a condition in eventually() has to ask again each
    // time round.
    std::vector<QDBusMessage> named(const char* member) const {
        std::vector<QDBusMessage> out;
        for (const QDBusMessage& m : calls)
            if (m.member() == QLatin1String(member))
                out.push_back(m);
        return out;
    }

private:
    QDBusConnection m_connection;
    QStringList m_capabilities;
    uint m_lastId = 40;
};

// A server that answers each call only after a delay, as a busy desktop's may, from a thread of
// its own: a client that blocks on a reply (at its end) still gets one.
class SlowServer : public QDBusVirtualObject {
public:
    // The connection is already open here through its member initialiser. The move to the thread
    // precedes registration, so no call is ever handled in the test's thread.
    explicit SlowServer(int delayMs) : m_delayMs(delayMs) {
        m_thread.start();
        moveToThread(&m_thread);
        EXPECT_TRUE(m_connection.registerVirtualObject(Path, this));
        EXPECT_TRUE(m_connection.registerService(Name));
    }
    ~SlowServer() override {
        m_connection.unregisterService(Name);
        // The thread is joined while the connection still exists, so no handler or delayed reply
        // is at work when it is dropped. Replies still due by then are not sent.
        m_thread.quit();
        m_thread.wait();
        const QString name = m_connection.name();
        m_connection = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply;
        if (message.member() == QLatin1String("GetCapabilities"))
            reply = message.createReply(QVariant(QStringList{QStringLiteral("actions")}));
        else if (message.member() == QLatin1String("Notify"))
            reply = message.createReply(
                QVariant(message.arguments().at(1).toUInt() != 0 ? message.arguments().at(1).toUInt() : 41u));
        else
            reply = message.createReply();
        {
            // The list is written in the server's thread and read by the test through calls(),
            // which takes the same mutex and returns a copy.
            const QMutexLocker lock(&m_mutex);
            m_calls << message.member() + QLatin1Char(' ') +
                           (message.member() == QLatin1String("CloseNotification")
                                ? message.arguments().at(0).toString()
                            : message.member() == QLatin1String("Notify")
                                ? message.arguments().at(3).toString()
                                : QString());
        }
        // Tells QtDBus that the answer is sent by hand later. The timer has this object as its
        // context, so it fires in the server's thread, which stays free to take further calls
        // meanwhile. The lambda copies the connection and the reply, because the references end
        // with this method.
        message.setDelayedReply(true);
        QTimer::singleShot(m_delayMs, this, [connection, reply] { QDBusConnection(connection).send(reply); });
        return true;
    }

    // What it was asked, in order: "GetCapabilities ", "Notify <summary>", "CloseNotification <id>".
    QStringList calls() const {
        const QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    int m_delayMs;
    QThread m_thread;
    QDBusConnection m_connection = QDBusConnection::connectToBus(QString::fromStdString(g_bus.address), Name);
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// Three different colour values make a swapped channel order visible: 10, 20, 30 and opaque 255
// must arrive as the bytes 0a 14 1e ff.
QIcon testIcon() {
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 255));
    return QIcon(QPixmap::fromImage(image));
}

// The client is made before the test body runs, so before any FakeServer, and it outlives that
// server. Each test therefore also covers a server that appears after the client.
struct Notices : ::testing::Test {
    DBusNotices notices{QStringLiteral("Tivoket"), QStringLiteral("org.example.Tivoket"), testIcon()};
};

QStringList stringsOf(const QVariant& v) {
    return qdbus_cast<QStringList>(v);
}

// The Notify arguments follow the signature susssasa{sv}i: 0 program name, 1 id to replace, 2
// icon, 3 summary, 4 body, 5 actions, 6 hints, 7 time-out. The map can arrive still packed as a
// QDBusArgument, which qdbus_cast unpacks.
QVariantMap hintsOf(const QDBusMessage& notify) {
    return qdbus_cast<QVariantMap>(notify.arguments().at(6));
}

TEST_F(Notices, PostCarriesTheTextsUnderTheProgramsNameAndIconWithoutSound) {
    FakeServer server({QStringLiteral("actions"), QStringLiteral("body")});
    notices.post(QStringLiteral("ニュースの時間ですぅ！"), QStringLiteral("８チャンに急ぐですぅ！"));
    ASSERT_TRUE(eventually([&] { return server.named("Notify").size() == 1; }));

    const QVariantList a = server.named("Notify").front().arguments();
    EXPECT_EQ(a.at(0).toString(), QStringLiteral("Tivoket"));
    EXPECT_EQ(a.at(1).toUInt(), 0u);
    EXPECT_EQ(a.at(2).toString(), QStringLiteral("org.example.Tivoket"));
    EXPECT_EQ(a.at(3).toString(), QStringLiteral("ニュースの時間ですぅ！"));
    EXPECT_EQ(a.at(4).toString(), QStringLiteral("８チャンに急ぐですぅ！"));
    // The list holds pairs, a key and then its label. The keys are what comes back in
    // ActionInvoked.
    EXPECT_EQ(stringsOf(a.at(5)),
              (QStringList{QStringLiteral("default"), QStringLiteral("表示"), QStringLiteral("watch"),
                           QStringLiteral("見る"), QStringLiteral("snooze"), QStringLiteral("時間延長")}));
    EXPECT_EQ(a.at(7).toInt(), -1) << "the desktop's own time-out, then its history";

    const QVariantMap hints = hintsOf(server.named("Notify").front());
    EXPECT_EQ(hints.value(QStringLiteral("suppress-sound")), QVariant(true));
    EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.example.Tivoket"));
    const QDBusArgument picture = hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray data;
    picture.beginStructure();
    // The fields can only be read in the order in which they were written; a changed order or type
    // here would yield wrong values.
    picture >> width >> height >> stride >> alpha >> bits >> channels >> data;
    picture.endStructure();
    EXPECT_EQ(QSize(width, height), QSize(48, 48));
    EXPECT_TRUE(alpha);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(channels, 4);
    // Comparing with the stride allows for padded rows. Without padding, 48 pixels of 4 bytes make
    // 192 a row and 9216 in all.
    EXPECT_EQ(data.size(), stride * height);
    EXPECT_EQ(data.left(4), QByteArray("\x0a\x14\x1e\xff", 4))
        << "RGBA, as org.freedesktop.Notifications takes it";
}

TEST_F(Notices, ReplacesTheNoticeUpWithdrawsItByItsIdAndStartsAfreshAfterwards) {
    FakeServer server({QStringLiteral("actions")});
    notices.post(QStringLiteral("A"), QString());
    // Each wait lets the server's reply carry the id back before the next step; the test below
    // covers calls that do not wait.
    ASSERT_TRUE(eventually([&] { return server.named("Notify").size() == 1; }));
    notices.post(QStringLiteral("B"), QString());
    ASSERT_TRUE(eventually([&] { return server.named("Notify").size() == 2; }));
    EXPECT_EQ(server.named("Notify")[1].arguments().at(1).toUInt(), 41u);

    notices.withdraw();
    ASSERT_TRUE(eventually([&] { return server.named("CloseNotification").size() == 1; }));
    EXPECT_EQ(server.named("CloseNotification")[0].arguments().at(0).toUInt(), 41u);
    notices.withdraw(); // nothing up any more
    notices.post(QStringLiteral("C"), QString());
    ASSERT_TRUE(eventually([&] { return server.named("Notify").size() == 3; }));
    // After the withdrawal the notice counts as gone, so C asks to replace nothing instead of
    // naming 41.
    EXPECT_EQ(server.named("Notify")[2].arguments().at(1).toUInt(), 0u);
    // Gives a stray call time to arrive. Without the pause, the count of one could pass before a
    // second CloseNotification from the repeated withdraw() came in.
    QTest::qWait(50);
    EXPECT_EQ(server.named("CloseNotification").size(), 1u);
    EXPECT_EQ(server.named("GetCapabilities").size(), 1u) << "asked once per server";
}

// Calls made before the server has answered wait for it: the withdrawal names the id that the
// post gets, and a post overtaken by a newer one, or withdrawn before it went, is never sent.
TEST_F(Notices, CallsInQuickSuccessionKeepTheirOrderAndTheirIds) {
    FakeServer server({QStringLiteral("actions")});
    // No event loop runs between these four calls, so the server cannot have answered the question
    // for its capabilities. A is overtaken by B, B is withdrawn unsent, and only C goes out.
    notices.post(QStringLiteral("A"), QString());
    notices.post(QStringLiteral("B"), QString());
    notices.withdraw();
    notices.post(QStringLiteral("C"), QString());
    ASSERT_TRUE(eventually([&] { return server.named("Notify").size() == 1; }));
    QTest::qWait(50);
    QStringList seen;
    // An entry for Notify is the summary and the id to replace, so "Notify C/0" also proves that C
    // replaces nothing. GetCapabilities has no arguments, which leaves its trailing space.
    for (const QDBusMessage& m : server.calls)
        seen << m.member() + QLatin1Char(' ') +
                    (m.member() == QLatin1String("Notify")
                         ? m.arguments().at(3).toString() + QLatin1Char('/') + m.arguments().at(1).toString()
                         : m.arguments().value(0).toString());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("GetCapabilities "), QStringLiteral("Notify C/0")}));
}

// With a slow server, an answer that comes before the server's reply: a post not sent yet is
// never sent, one whose reply is awaited is taken down once its id is known, and a program that
// ends meanwhile takes it down before it goes.
TEST(SlowServerNotices, AnAnsweredReminderLeavesNoNotice) {
    constexpr int Delay = 700;
    SlowServer server(Delay);
    {
        DBusNotices notices(QStringLiteral("Tivoket"), QStringLiteral("org.example.Tivoket"), testIcon());
        notices.post(QStringLiteral("A"), QString()); // waits for the capabilities
        // A third of the delay, about 233 ms, puts the withdrawal before the capabilities arrive
        // at 700 ms. The 2100 ms after it leave ample time for a Notify to show up if one were
        // sent by mistake.
        QTest::qWait(Delay / 3);
        notices.withdraw();
        QTest::qWait(3 * Delay);
        EXPECT_EQ(server.calls(), QStringList{QStringLiteral("GetCapabilities ")});

        notices.post(QStringLiteral("B"), QString());
        // The capabilities are known by now, so B goes out without a second GetCapabilities and is
        // call number two.
        ASSERT_TRUE(eventually([&] { return server.calls().size() == 2; }));
        notices.withdraw(); // while Notify B awaits its reply
        ASSERT_TRUE(eventually([&] { return server.calls().size() == 3; }));
        EXPECT_EQ(server.calls().last(), QStringLiteral("CloseNotification 41"));

        notices.post(QStringLiteral("C"), QString());
        ASSERT_TRUE(eventually([&] { return server.calls().size() == 4; }));
        // The block ends at once, so the client is destroyed while the reply with C's id is still
        // on its way. The server lives outside the block and in its own thread, so it can answer
        // even if the destructor blocks.
        notices.withdraw();
        // and the program ends before the reply
    }
    EXPECT_TRUE(eventually([&] { return server.calls().size() == 5; }, 3000));
    EXPECT_EQ(server.calls(), (QStringList{QStringLiteral("GetCapabilities "), QStringLiteral("Notify B"),
                                           QStringLiteral("CloseNotification 41"), QStringLiteral("Notify C"),
                                           QStringLiteral("CloseNotification 41")}));
}

TEST_F(Notices, WithoutActionsOfferedNoneAreSentAndAMarkupBodyIsEscaped) {
    // Without "actions" the list must be empty. With "body-markup" the server would read tags in
    // the body, so the text's own angle brackets and ampersand have to be escaped to appear as
    // written.
    FakeServer server({QStringLiteral("body"), QStringLiteral("body-markup")});
    notices.post(QStringLiteral("<b>&</b>の時間ですぅ！"), QStringLiteral("<i>A&B</i>チャンに急ぐですぅ！"));
    ASSERT_TRUE(eventually([&] { return server.named("Notify").size() == 1; }));
    const QVariantList a = server.named("Notify").front().arguments();
    EXPECT_TRUE(stringsOf(a.at(5)).isEmpty());
    EXPECT_EQ(a.at(3).toString(), QStringLiteral("<b>&</b>の時間ですぅ！")) << "a summary is never markup";
    EXPECT_EQ(a.at(4).toString(), QStringLiteral("&lt;i&gt;A&amp;B&lt;/i&gt;チャンに急ぐですぅ！"));
}

TEST_F(Notices, ChoicesCountOnlyForTheNoticeUp) {
    FakeServer server({QStringLiteral("actions")});
    QSignalSpy chosen(&notices, &DesktopNotices::actionInvoked);
    notices.post(QStringLiteral("A"), QString());
    ASSERT_TRUE(eventually([&] { return server.named("Notify").size() == 1; }));

    server.signal(QStringLiteral("ActionInvoked"), {7u, QStringLiteral("watch")}); // someone else's
    server.signal(QStringLiteral("ActionInvoked"), {41u, QStringLiteral("snooze")});
    server.signal(QStringLiteral("ActionInvoked"), {41u, QStringLiteral("watch")});
    server.signal(QStringLiteral("ActionInvoked"), {41u, QStringLiteral("default")}); // the notice itself
    // Signals from one connection arrive in order, so the one for id 7 came before the other
    // three. Had it counted, the first entry would be Watch and not Snooze.
    ASSERT_TRUE(eventually([&] { return chosen.size() == 3; }));
    EXPECT_EQ(chosen[0][0].value<DesktopNotices::Action>(), DesktopNotices::Action::Snooze);
    EXPECT_EQ(chosen[1][0].value<DesktopNotices::Action>(), DesktopNotices::Action::Watch);
    EXPECT_EQ(chosen[2][0].value<DesktopNotices::Action>(), DesktopNotices::Action::Show);

    // Closed by the user: a later choice on it and a later post are not about it.
    server.signal(QStringLiteral("NotificationClosed"), {41u, 2u});
    // Lets the client take in the closing before the next choice and post. After reason 2 the id
    // 41 is forgotten: the late choice is dropped and B replaces nothing.
    QTest::qWait(50);
    server.signal(QStringLiteral("ActionInvoked"), {41u, QStringLiteral("watch")});
    notices.post(QStringLiteral("B"), QString());
    ASSERT_TRUE(eventually([&] { return server.named("Notify").size() == 2; }));
    EXPECT_EQ(server.named("Notify")[1].arguments().at(1).toUInt(), 0u);
    QTest::qWait(50);
    EXPECT_EQ(chosen.size(), 3);
}

// Gone from the screen by its time-out, a notice stays in the desktop's history: it is still
// the one up, answered from there, replaced by the next post and withdrawn by the answer.
TEST_F(Notices, AnExpiredNoticeIsStillWithdrawnFromTheHistory) {
    FakeServer server({QStringLiteral("actions")});
    QSignalSpy chosen(&notices, &DesktopNotices::actionInvoked);
    notices.post(QStringLiteral("A"), QString());
    ASSERT_TRUE(eventually([&] { return server.named("Notify").size() == 1; }));
    // Reason 1 is an expiry, which unlike reason 2 leaves the id valid: the choice that follows is
    // still reported.
    server.signal(QStringLiteral("NotificationClosed"), {41u, 1u});
    server.signal(QStringLiteral("ActionInvoked"), {41u, QStringLiteral("watch")});
    ASSERT_TRUE(eventually([&] { return chosen.size() == 1; }));

    notices.post(QStringLiteral("B"), QString());
    ASSERT_TRUE(eventually([&] { return server.named("Notify").size() == 2; }));
    // B replaces the expired 41 and, as the server hands a replaced id back, keeps that number.
    EXPECT_EQ(server.named("Notify")[1].arguments().at(1).toUInt(), 41u);
    server.signal(QStringLiteral("NotificationClosed"), {41u, 1u});
    // The expiry must have reached the client before the withdrawal, or the test would only show
    // that a notice still on screen can be withdrawn.
    QTest::qWait(50);
    notices.withdraw();
    ASSERT_TRUE(eventually([&] { return server.named("CloseNotification").size() == 1; }));
    EXPECT_EQ(server.named("CloseNotification")[0].arguments().at(0).toUInt(), 41u);
}

TEST_F(Notices, WithoutAServerNothingHappensAndALaterServerIsUsed) {
    notices.post(QStringLiteral("A"), QString());
    notices.withdraw();
    // Time for the calls to fail with nobody owning the name, so that the client has met the
    // missing server before one appears.
    QTest::qWait(200);

    FakeServer server({QStringLiteral("actions")});
    notices.post(QStringLiteral("B"), QString());
    ASSERT_TRUE(eventually([&] { return server.named("Notify").size() == 1; }));
    // The first Notify the server sees is B, so A was not kept and sent late. Its withdrawal is
    // not made up for either.
    EXPECT_EQ(server.named("Notify")[0].arguments().at(3).toString(), QStringLiteral("B"));
    EXPECT_TRUE(server.named("CloseNotification").empty());
}

} // namespace
