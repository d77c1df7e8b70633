// The tray icon component over a fake notification area, and the Qt backend's click mapping.
#include "Fakes.h"
#include "desktop/QtNotifyArea.h"
#include "widgets/TrayIcon.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives TTrayIcon over a fake notification area that records its calls, then checks which add,
// modify and remove requests arrived and with what icon and tip. Before Loaded() the setters only
// store their values; afterwards a change is sent only while the icon is registered. Mouse
// messages travel the other way: the area sends one for an identifier, and the component with that
// identifier opens a menu or emits an event. Living components share one list of identifiers, so
// tests that expect particular numbers need the earlier icons destroyed. The closing tests check
// how QtNotifyArea turns activations into those mouse messages.
QIcon redIcon() {
    QPixmap p(16, 16);
    p.fill(Qt::red);
    return QIcon(p);
}

// The count is in characters: kanji(31) takes 62 bytes, exactly what a tip may hold.
QString kanji(int count) {
    return QString(count, QChar(0x756A));
} // 番, two bytes in CP932

// The area is a fixture member while the icons are locals of the test bodies, so it outlives them.
// It has to, because destroying a registered icon still calls remove on it.
struct TrayIconTest : ::testing::Test {
    FakeNotifyArea area;
    QObject owner;

    // The icon is also a child of owner. Deleting it through the pointer first takes it out of the
    // owner's children, so it is not deleted twice.
    std::unique_ptr<TTrayIcon> make() { return std::make_unique<TTrayIcon>(area, &owner); }
    // A component that went through loading with the main window's settings.
    std::unique_ptr<TTrayIcon> shown() {
        // The add made by Loaded() is cleared from the record, so a test that starts here counts
        // only the calls it causes itself.
        auto t = make();
        t->setIcon(redIcon());
        t->setTipHelp(QStringLiteral("Tivoket"));
        t->Loaded();
        area.calls.clear();
        return t;
    }
};

TEST_F(TrayIconTest, IdentifiersAreTheLargestInUsePlusOne) {
    auto a = make();
    auto b = make();
    EXPECT_EQ(a->IconId(), 1);
    EXPECT_EQ(b->IconId(), 2);
    // Leaves only 2 in use, so the next identifier is 2 + 1 = 3 and the gap at 1 is not filled.
    a.reset();
    auto c = make();
    EXPECT_EQ(c->IconId(), 3); // 1 is free but not the largest
    // The identifiers in use are listed as text of three digits with leading zeros.
    EXPECT_EQ(TTrayIcon::UsedIconIds(), (QStringList{QStringLiteral("002"), QStringLiteral("003")}));
    c.reset();
    auto d = make();
    EXPECT_EQ(d->IconId(), 3); // the largest freed identifier comes back
    // With the last icon gone the list is empty again, so the next test counts from 1.
    b.reset();
    d.reset();
    EXPECT_TRUE(TTrayIcon::UsedIconIds().isEmpty());
}

TEST_F(TrayIconTest, CreationPastIdentifier999FailsAndLeavesTheIdsAlone) {
    std::vector<std::unique_ptr<TTrayIcon>> icons;
    for (int i = 0; i < 999; ++i)
        icons.push_back(make());
    // The largest identifier is now 999, so the next one would be 1000, which is refused.
    EXPECT_EQ(icons.back()->IconId(), 999);
    const QStringList before = TTrayIcon::UsedIconIds();
    try {
        make();
        FAIL() << "no error at the identifier limit";
    } catch (const TrayIconError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("タスクトレイにアイコンを登録できません。"));
    }
    // The failed construction must not leave an entry behind, or later identifiers would be worked
    // out from an icon that does not exist.
    EXPECT_EQ(TTrayIcon::UsedIconIds(), before);
    EXPECT_EQ(owner.children().size(), 999); // the failed one left nothing behind
    icons.clear();
    EXPECT_TRUE(TTrayIcon::UsedIconIds().isEmpty());
}

TEST_F(TrayIconTest, LoadingAddsOnlyInTheLastStepWithTheStoredValues) {
    auto t = make();
    EXPECT_TRUE(t->Loading());
    // Visible starts out true, so it is switched off and on again to make real changes. Even these
    // send nothing while loading.
    t->setVisible(false);
    t->setVisible(true);
    t->setIcon(redIcon());
    t->setTipHelp(QStringLiteral("Tivoket"));
    EXPECT_TRUE(area.calls.empty());
    EXPECT_FALSE(t->Registered());

    t->Loaded();
    // The five setter and loading steps end in a single add that carries the final values, not one
    // call for each change.
    ASSERT_EQ(area.calls.size(), 1u);
    EXPECT_EQ(area.calls[0].op, QStringLiteral("add"));
    EXPECT_EQ(area.calls[0].id, t->IconId());
    EXPECT_TRUE(area.calls[0].hasIcon);
    EXPECT_EQ(area.calls[0].tip, QStringLiteral("Tivoket"));
    EXPECT_TRUE(t->Registered());
    const auto& nd = t->NotifyData();
    EXPECT_EQ(nd.cbSize, 88);
    EXPECT_EQ(nd.uID, t->IconId());
    EXPECT_EQ(nd.uFlags, 7u);
    EXPECT_EQ(nd.uCallbackMessage, 1224);

    t->Loaded(); // only the first call acts
    EXPECT_EQ(area.calls.size(), 1u);
}

TEST_F(TrayIconTest, NeverSetTipIsTheWordTipHelp) {
    auto t = make();
    // Neither icon nor tip was set, yet the component still registers: a missing icon does not
    // hold back the add.
    t->Loaded();
    ASSERT_EQ(area.calls.size(), 1u);
    EXPECT_EQ(area.calls[0].tip, QStringLiteral("TipHelp"));
    EXPECT_FALSE(area.calls[0].hasIcon);
}

// The limit counts CP932 bytes, not characters: 70 half-width kana are cut to 62 characters, but
// kanji to 31. One "a" and 31 kanji make 63 bytes; cutting at 62 would split the last kanji, so
// "a" and 30 kanji remain, 61 bytes.
TEST(TrayIconTip, IsCutAfter62Cp932Bytes) {
    const QString ascii70(70, QLatin1Char('a'));
    const QString halfKana70(70, QChar(0xFF71)); // ｱ, one byte
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Tivoket"), QStringLiteral("Tivoket")},
        {ascii70, ascii70.left(62)},
        {halfKana70, halfKana70.left(62)},
        {kanji(31), kanji(31)},
        {kanji(31) + QLatin1Char('x'), kanji(31)},
        // The 62nd byte is the first half of a kanji: the partial character goes.
        {QLatin1Char('a') + kanji(31), QLatin1Char('a') + kanji(30)},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTrayIcon::cutTip(c.in), c.out) << c.in.toStdString();
}

TEST_F(TrayIconTest, ATipWithTheSameFirst62BytesSendsNothing) {
    auto t = shown();
    // 65 characters, of which the cut keeps the 62 letters "t" and drops "one".
    const QString long1 = QString(62, QLatin1Char('t')) + QStringLiteral("one");
    t->setTipHelp(long1);
    ASSERT_EQ(area.calls.size(), 1u);
    EXPECT_EQ(area.calls[0].op, QStringLiteral("modify"));
    EXPECT_EQ(area.calls[0].tip, QString(62, QLatin1Char('t')));
    EXPECT_EQ(t->TipHelp(), QString(62, QLatin1Char('t')));
    // The new text is cut before it is compared with the stored one. Both come to the same 62
    // letters, so no second modify is sent.
    t->setTipHelp(QString(62, QLatin1Char('t')) + QStringLiteral("two"));
    EXPECT_EQ(area.calls.size(), 1u);
}

TEST_F(TrayIconTest, ChangesWhileHiddenAreSentWithTheNextAdd) {
    auto t = shown();
    t->setVisible(false);
    ASSERT_EQ(area.calls.size(), 1u);
    EXPECT_EQ(area.calls[0].op, QStringLiteral("remove"));
    EXPECT_FALSE(t->Registered());
    area.calls.clear();

    // While hidden, the setters only store. The icon is cleared and set again, and just the last
    // value of each property reaches the next add.
    t->setTipHelp(QStringLiteral("later"));
    t->setIcon(QIcon());
    t->setIcon(redIcon());
    t->setVisible(false); // unchanged value: nothing
    EXPECT_TRUE(area.calls.empty());

    t->setVisible(true);
    ASSERT_EQ(area.calls.size(), 1u);
    EXPECT_EQ(area.calls[0].op, QStringLiteral("add"));
    EXPECT_TRUE(area.calls[0].hasIcon);
    EXPECT_EQ(area.calls[0].tip, QStringLiteral("later"));
    EXPECT_TRUE(t->Registered());
}

TEST_F(TrayIconTest, ClearingTheIconKeepsTheShownPictureUntilOneIsAssigned) {
    auto t = shown();
    t->setIcon(QIcon());
    // The flags are 7 with an icon and 5 without, so the part worth 2 says whether a picture goes
    // along.
    EXPECT_EQ(t->NotifyData().uFlags, 5u);
    EXPECT_TRUE(t->Icon().isNull());
    t->setTipHelp(QStringLiteral("x"));
    t->setIcon(redIcon());
    EXPECT_EQ(t->NotifyData().uFlags, 7u);
    t->setIcon(t->Icon()); // its own icon object: nothing
    // The three calls are the cleared icon, the new tip and the newly assigned icon. The first two
    // carry no picture, which is why a tip change after clearing does not bring the old one back.
    ASSERT_EQ(area.calls.size(), 3u);
    for (const auto& c : area.calls)
        EXPECT_EQ(c.op, QStringLiteral("modify"));
    EXPECT_FALSE(area.calls[0].hasIcon);
    EXPECT_FALSE(area.calls[1].hasIcon);
    EXPECT_EQ(area.calls[1].tip, QStringLiteral("x"));
    EXPECT_TRUE(area.calls[2].hasIcon);
}

TEST_F(TrayIconTest, AFailedAddLeavesItUnregisteredUntilVisibleIsWrittenAgain) {
    area.addResult = false;
    auto t = make();
    // The error leaves the component usable, but the two states now differ: Visible still holds
    // the wish, Registered tells what the area accepted.
    EXPECT_THROW(t->Loaded(), TrayIconError);
    EXPECT_FALSE(t->Registered());
    EXPECT_TRUE(t->Visible());
    t->setTipHelp(QStringLiteral("stored"));
    EXPECT_EQ(area.calls.size(), 1u); // not registered: no modify

    area.addResult = true;
    // Writing true over true would do nothing, so Visible has to go through false before the add
    // is tried again.
    t->setVisible(false);
    t->setVisible(true);
    EXPECT_TRUE(t->Registered());
    EXPECT_EQ(area.calls.back().op, QStringLiteral("add"));
    // The tip set while unregistered was kept and goes out with the successful add.
    EXPECT_EQ(area.calls.back().tip, QStringLiteral("stored"));

    t->setVisible(false);
    area.addResult = false;
    // Showing again raises the error just as Loaded() does, so callers of setVisible(true) must
    // expect it too.
    EXPECT_THROW(t->setVisible(true), TrayIconError);
    EXPECT_FALSE(t->Registered());
}

TEST_F(TrayIconTest, AFailedModifyRaisesAndKeepsTheNewValue) {
    auto t = shown();
    area.modifyResult = false;
    // The new value stays stored although the area refused it, and a refused modify does not count
    // as losing the registration.
    EXPECT_THROW(t->setTipHelp(QStringLiteral("new")), TrayIconError);
    EXPECT_EQ(t->TipHelp(), QStringLiteral("new"));
    EXPECT_TRUE(t->Registered());
    EXPECT_THROW(t->setIcon(QIcon()), TrayIconError);
}

TEST_F(TrayIconTest, AnAreaAppearingLaterGetsTheIconThatFoundNone) {
    area.available = false;
    auto t = make();
    // With no area the first add fails and raises, as any refused add does.
    EXPECT_THROW(t->Loaded(), TrayIconError);
    // The signal says true while the fake still refuses. This retry must swallow the error that
    // Loaded() raises, because Qt does not support exceptions leaving a slot.
    Q_EMIT area.availabilityChanged(true); // still refused: quietly stays unregistered
    EXPECT_FALSE(t->Registered());
    area.available = true;
    // The signal alone brings the icon in; neither Loaded() nor setVisible() is called again.
    Q_EMIT area.availabilityChanged(true);
    EXPECT_TRUE(t->Registered());
    area.calls.clear();
    Q_EMIT area.availabilityChanged(true); // already there: nothing more
    EXPECT_TRUE(area.calls.empty());
}

TEST_F(TrayIconTest, DestructionRemovesOnlyARegisteredIcon) {
    auto t = shown();
    // Read beforehand, as the component is gone when the recorded remove is compared with it.
    const int id = t->IconId();
    t.reset();
    ASSERT_EQ(area.calls.size(), 1u);
    EXPECT_EQ(area.calls[0].op, QStringLiteral("remove"));
    EXPECT_EQ(area.calls[0].id, id);

    area.calls.clear();
    auto hidden = make();
    // Hidden before Loaded(), so it is never added, and its destruction has nothing to remove.
    hidden->setVisible(false);
    hidden->Loaded();
    hidden.reset();
    EXPECT_TRUE(area.calls.empty());
}

// Records the events of a component as short texts.
struct EventLog {
    QStringList events;
    // The connected lambdas keep a pointer to this log, so it must not be copied or moved, nor may
    // the icon send events after the log is gone. The tests declare it after the icon and send
    // only while both live.
    explicit EventLog(TTrayIcon& t) {
        // Any button other than left or right is written as "M".
        auto name = [](Qt::MouseButton b) {
            return b == Qt::LeftButton    ? QStringLiteral("L")
                   : b == Qt::RightButton ? QStringLiteral("R")
                                          : QStringLiteral("M");
        };
        QObject::connect(&t, &TTrayIcon::OnDblClick, &t, [this, &t](QObject* sender) {
            EXPECT_EQ(sender, &t);
            events << QStringLiteral("dbl");
        });
        QObject::connect(&t, &TTrayIcon::OnMouseDown, &t,
                         [this, name](QObject*, Qt::MouseButton b, Qt::MouseButtons shift, int, int) {
                             // The shift argument holds just the button that the event is about,
                             // for down and up alike.
                             EXPECT_EQ(shift, Qt::MouseButtons(b));
                             events << QStringLiteral("down") + name(b);
                         });
        QObject::connect(&t, &TTrayIcon::OnMouseUp, &t,
                         [this, name](QObject*, Qt::MouseButton b, Qt::MouseButtons shift, int, int) {
                             EXPECT_EQ(shift, Qt::MouseButtons(b));
                             events << QStringLiteral("up") + name(b);
                         });
        QObject::connect(&t, &TTrayIcon::OnMouseMove, &t, [this](QObject*, Qt::MouseButtons shift, int, int) {
            // A move reports no pressed button, unlike down and up.
            EXPECT_EQ(shift, Qt::MouseButtons());
            events << QStringLiteral("move");
        });
    }
};

// One row of the message table. In the rows below at most one of events and menuOpened is filled,
// and when both are empty the message is expected to be ignored.
struct MouseCase {
    const char* name;
    int message;
    bool autoPopup;
    QString events;     // what fires, space-separated
    QString menuOpened; // "L", "R" or empty
};

// GoogleTest finds this by argument type and prints the name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const MouseCase& c, std::ostream* os) {
    *os << c.name;
}

class TrayMessageTest : public TrayIconTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(TrayMessageTest, EachMouseMessageHasItsAction) {
    const MouseCase& c = GetParam();
    // Declared before the icon, so the menus outlive the component that has been given pointers to
    // them.
    QMenu left, right;
    QStringList opened;
    // aboutToShow is emitted just before a menu appears, so opening is noted without any user
    // input. The menu has to open without blocking, since the test itself hides it after send has
    // returned.
    QObject::connect(&left, &QMenu::aboutToShow, [&] { opened << QStringLiteral("L"); });
    QObject::connect(&right, &QMenu::aboutToShow, [&] { opened << QStringLiteral("R"); });
    auto t = shown();
    t->setLBPopupMenu(&left);
    t->setRBPopupMenu(&right);
    t->setAutoPopup(c.autoPopup);
    EventLog log(*t);

    area.send(t->IconId(), c.message);
    EXPECT_EQ(log.events.join(QLatin1Char(' ')), c.events);
    EXPECT_EQ(opened.join(QString()), c.menuOpened);
    // Handling a mouse message must not add, modify or remove the icon.
    EXPECT_TRUE(area.calls.empty());
    left.hide();
    right.hide();
}

// A left or right down opens its menu when AutoPopup is on, and then no down event fires; with
// AutoPopup off only the event fires. Double clicks of the right and middle buttons do nothing.
// Row names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Messages, TrayMessageTest,
    ::testing::Values(
        MouseCase{"Move", NotifyArea::MouseMove, true, QStringLiteral("move"), {}},
        MouseCase{"LeftDownOpensMenu", NotifyArea::LButtonDown, true, {}, QStringLiteral("L")},
        MouseCase{"LeftDownNoAutoPopup", NotifyArea::LButtonDown, false, QStringLiteral("downL"), {}},
        MouseCase{"LeftUp", NotifyArea::LButtonUp, true, QStringLiteral("upL"), {}},
        MouseCase{"LeftDouble", NotifyArea::LButtonDblClk, true, QStringLiteral("dbl"), {}},
        MouseCase{"RightDownOpensMenu", NotifyArea::RButtonDown, true, {}, QStringLiteral("R")},
        MouseCase{"RightDownNoAutoPopup", NotifyArea::RButtonDown, false, QStringLiteral("downR"), {}},
        MouseCase{"RightUp", NotifyArea::RButtonUp, true, QStringLiteral("upR"), {}},
        MouseCase{"RightDouble", NotifyArea::RButtonDblClk, true, {}, {}},
        MouseCase{"MiddleDown", NotifyArea::MButtonDown, true, QStringLiteral("downM"), {}},
        MouseCase{"MiddleUp", NotifyArea::MButtonUp, true, QStringLiteral("upM"), {}},
        MouseCase{"MiddleDouble", NotifyArea::MButtonDblClk, true, {}, {}},
        MouseCase{"Other", 1224, true, {}, {}}),
    [](const ::testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

// No menu is assigned and AutoPopup is left as made, so both downs come out as events.
TEST_F(TrayIconTest, WithoutMenusButtonDownsAreEvents) {
    auto t = shown();
    EventLog log(*t);
    for (int m : {NotifyArea::LButtonDown, NotifyArea::RButtonDown})
        area.send(t->IconId(), m);
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("downL"), QStringLiteral("downR")}));
}

// The double-click message takes the place of the second down, while the second up still arrives.
// Four messages therefore give "downL upL dbl upL", with a single downL.
TEST_F(TrayIconTest, ALeftDoubleClickFiresOnDblClickBesidesDownAndUp) {
    auto t = shown();
    EventLog log(*t);
    for (int m :
         {NotifyArea::LButtonDown, NotifyArea::LButtonUp, NotifyArea::LButtonDblClk, NotifyArea::LButtonUp})
        area.send(t->IconId(), m);
    EXPECT_EQ(log.events.join(QLatin1Char(' ')), QStringLiteral("downL upL dbl upL"));
}

TEST_F(TrayIconTest, EventsCarryTheCursorPositionAndOnlyTheirOwnIcon) {
    auto first = shown();
    auto second = shown();
    // The message carries only an identifier and a code, so the component has to take the position
    // from the cursor when it handles it.
    QCursor::setPos(123, 45);
    const QPoint expected(123, 45);
    QPoint got(-1, -1);
    int firstEvents = 0;
    QObject::connect(first.get(), &TTrayIcon::OnMouseUp,
                     [&](QObject*, Qt::MouseButton, Qt::MouseButtons, int, int) { ++firstEvents; });
    QObject::connect(second.get(), &TTrayIcon::OnMouseUp,
                     [&](QObject*, Qt::MouseButton, Qt::MouseButtons, int x, int y) { got = QPoint(x, y); });
    // Both icons hang on the same area, so each must drop messages whose identifier is not its
    // own.
    area.send(second->IconId(), NotifyArea::LButtonUp);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(firstEvents, 0);
}

// The Qt backend: how activations of a QSystemTrayIcon become mouse messages.
TEST(QtNotifyAreaTest, ActivationsBecomeMouseMessages) {
    using T = QSystemTrayIcon::ActivationReason;
    using H = QtNotifyArea::Host;
    constexpr int Down = NotifyArea::LButtonDown, Up = NotifyArea::LButtonUp, Dbl = NotifyArea::LButtonDblClk;
    // With PassesClicks a Trigger is one click, and a DoubleClick after it adds only Dbl, while a
    // lone DoubleClick must supply Down and Up as well. With OwnGesture each Trigger stands for
    // the whole double click, so two of them give Down, Up, Dbl twice.
    const struct {
        const char* what;
        H host;
        std::vector<T> reasons;
        std::vector<int> messages;
    } cases[] = {
        {"an XEmbed click", H::PassesClicks, {T::Trigger}, {Down, Up}},
        {"an XEmbed double click: one down, one up, one double click",
         H::PassesClicks,
         {T::Trigger, T::DoubleClick},
         {Down, Up, Dbl}},
        {"a lone DoubleClick", H::PassesClicks, {T::DoubleClick}, {Down, Up, Dbl}},
        {"two quick XEmbed clicks without a DoubleClick are two clicks",
         H::PassesClicks,
         {T::Trigger, T::Trigger},
         {Down, Up, Down, Up}},
        {"one activation of a StatusNotifierItem host", H::OwnGesture, {T::Trigger}, {Down, Up, Dbl}},
        {"each activation of such a host",
         H::OwnGesture,
         {T::Trigger, T::Trigger},
         {Down, Up, Dbl, Down, Up, Dbl}},
        {"context", H::PassesClicks, {T::Context}, {NotifyArea::RButtonDown, NotifyArea::RButtonUp}},
        {"middle", H::OwnGesture, {T::MiddleClick}, {NotifyArea::MButtonDown, NotifyArea::MButtonUp}},
        {"unknown", H::OwnGesture, {T::Unknown}, {}},
    };
    for (const auto& c : cases) {
        // A new area for each row, because a DoubleClick is treated differently after a Trigger
        // and one row must not influence the next.
        QtNotifyArea area;
        std::vector<int> got;
        QObject::connect(&area, &NotifyArea::mouseMessage, [&](int id, int message) {
            // The identifier given to activate has to come through unchanged.
            EXPECT_EQ(id, 7);
            got.push_back(message);
        });
        for (auto r : c.reasons)
            area.activate(7, r, c.host);
        EXPECT_EQ(got, c.messages) << c.what;
    }
}

TEST(QtNotifyAreaTest, WithoutAnAreaNothingCanBeAdded) {
    QtNotifyArea area;
    // The result depends on the desktop running the test, so it is skipped where a real area would
    // accept the icon.
    if (area.isAvailable())
        GTEST_SKIP() << "a notification area is running on this display";
    // The backend reports failure by returning false; raising TrayIconError is left to the
    // component.
    EXPECT_FALSE(area.add(1, redIcon(), QStringLiteral("Tivoket")));
    EXPECT_FALSE(area.modify(1, nullptr, QStringLiteral("Tivoket")));
    EXPECT_FALSE(area.remove(1));
}

} // namespace
