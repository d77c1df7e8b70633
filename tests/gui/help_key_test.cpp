// F1: finding a widget's help context, the application-wide key, and the help window's pages.
#include "Fakes.h"
#include "desktop/HelpWindow.h"
#include "widgets/FormLook.h"
#include "widgets/HelpKey.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window with context 1, a panel without one, a page with 6 and a button with 8 on it.
struct Tree {
    // The children below take their parent's address in their initialisers, so the declaration
    // order matters. Qt deletes them together with window, so nothing here frees them.
    QWidget window;
    QWidget* panel = new QWidget(&window);
    QWidget* page = new QWidget(panel);
    QLineEdit* field = new QLineEdit(page);
    QPushButton* button = new QPushButton(page);
    Tree() {
        // panel and field get no context, so their answers must come from further up: field takes
        // 6 from page, panel takes 1 from window.
        window.setProperty("HelpContext", 1);
        page->setProperty("HelpContext", 6);
        button->setProperty("HelpContext", 8);
    }
};

TEST(HelpContextFor, TakesTheFirstNonZeroContextUpThroughTheParents) {
    Tree t;
    QWidget orphan;
    // An explicit zero counts like a missing property, so the search runs past it and ends at 0.
    orphan.setProperty("HelpContext", 0);
    const struct {
        const char* what;
        const QWidget* widget;
        int context;
    } cases[] = {
        {"own context", t.button, 8}, {"parent's", t.field, 6},     {"skips a parent without one", t.page, 6},
        {"window's own", t.panel, 1}, {"the window", &t.window, 1}, {"zero everywhere", &orphan, 0},
        {"no widget", nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(helpContextFor(c.widget), c.context) << c.what;
}

struct HelpKeyTest : ::testing::Test {
    FakeHelp help;
    // Declared after help and therefore destroyed before it; the returned object also goes at the
    // end of each test instead of staying on into the next.
    std::unique_ptr<QObject> filter{installHelpKey(*qApp, help)};
};

TEST_F(HelpKeyTest, F1OpensTheTopicOfTheWidgetThatGetsTheKey) {
    Tree t;
    // The key is sent straight to the widget, so the tree needs neither showing nor focus.
    QTest::keyClick(t.field, Qt::Key_F1);
    QTest::keyClick(t.button, Qt::Key_F1);
    QTest::keyClick(&t.window, Qt::Key_F1);
    // Exactly one topic per click: an unhandled key press would travel on to the parents, and the
    // release that follows each press must not open a second one.
    EXPECT_EQ(help.topics, (std::vector<int>{6, 8, 1}));

    // Other keys pass through; Shift+F1 stays Qt's "what's this".
    QTest::keyClicks(t.field, QStringLiteral("ab"));
    QTest::keyClick(t.field, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(t.field->text(), QStringLiteral("ab"));
    EXPECT_EQ(help.topics.size(), 3u);
}

TEST_F(HelpKeyTest, ARealKeyPressGoesToTheFocusedWidgetOnce) {
    Tree t;
    t.window.show();
    QApplication::setActiveWindow(&t.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.window));
    t.button->setFocus();
    // Sent to the native window, the key takes the route of a real one: Qt picks the focused
    // widget, hence the wait for activation. An application-wide filter meets such a press at the
    // window and again at the widget, but it may be reported once.
    QTest::keyClick(t.window.windowHandle(), Qt::Key_F1);
    t.field->setFocus();
    QTest::keyClick(t.window.windowHandle(), Qt::Key_F1);
    EXPECT_EQ(help.topics, (std::vector<int>{8, 6}));
}

TEST_F(HelpKeyTest, AModalDialogAnswersF1WithItsOwnContext) {
    Tree t;
    QDialog dialog(&t.window);
    // The search from the button stops at this 9 and does not reach the 1 of the dialog's parent
    // window.
    dialog.setProperty("HelpContext", 9);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // exec() blocks until the dialog closes, so the key press is queued to run inside its event
    // loop. Without accept() the test would hang.
    QTimer::singleShot(0, [&] {
        QTest::keyClick(ok, Qt::Key_F1);
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(help.topics, (std::vector<int>{9}));
}

TEST_F(HelpKeyTest, NoContextAnywhereOpensNothing) {
    HelpWindow window; // the help window itself has no context
    QTest::keyClick(window.Browser, Qt::Key_F1);
    QWidget plain;
    QTest::keyClick(&plain, Qt::Key_F1);
    EXPECT_TRUE(help.topics.empty());
    // A context of 0 must not fall back to the contents page either.
    EXPECT_EQ(help.contentsShown, 0);
}

TEST(HelpWindowTest, TopicsOpenTheirPagesAndOthersTheContents) {
    // Topics 2, 0 and -1 have no page of their own and land on the index.
    const struct {
        int topic;
        QString page;
    } cases[] = {
        {1, QStringLiteral("qrc:/help/topic1.html")}, {6, QStringLiteral("qrc:/help/topic6.html")},
        {7, QStringLiteral("qrc:/help/topic7.html")}, {8, QStringLiteral("qrc:/help/topic8.html")},
        {9, QStringLiteral("qrc:/help/topic9.html")}, {10, QStringLiteral("qrc:/help/topic10.html")},
        {2, QStringLiteral("qrc:/help/index.html")},  {0, QStringLiteral("qrc:/help/index.html")},
        {-1, QStringLiteral("qrc:/help/index.html")},
    };
    HelpWindow window;
    for (const auto& c : cases) {
        window.showTopic(c.topic);
        EXPECT_EQ(window.Browser->source().toString(), c.page) << c.topic;
        // The address can be set even when nothing was loaded, so the text is checked as well.
        EXPECT_FALSE(window.Browser->toPlainText().trimmed().isEmpty()) << c.topic;
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isModal());

    window.hide();
    window.showContents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Browser->source(), HelpWindow::contentsPage());
    EXPECT_TRUE(window.Browser->documentTitle().contains(QStringLiteral("目次")));
}

// Under openbox a minimised help window has no taskbar entry to come back from.
TEST(HelpWindowTest, TheHelpButtonAndF1BringAMinimisedHelpBack) {
    HelpWindow window;
    window.showContents();
    window.setWindowState(Qt::WindowMinimized);
    window.showTopic(1);
    // Qt counts a minimised window as visible, so the state flag has to be checked, not just
    // isVisible(). The window is minimised again below because this call has already restored it.
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    window.setWindowState(Qt::WindowMinimized);
    window.showContents();
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window.isVisible());
}

// Every piece of text of every page reads on what is behind it (the page, or a table head),
// under a light scheme and a dark one alike.
TEST(HelpWindowTest, ThePagesReadUnderLightAndDarkSchemes) {
    QPalette dark;
    for (const auto& [role, colour] : {std::pair{QPalette::Base, QColor(0x23, 0x26, 0x29)},
                                       std::pair{QPalette::Window, QColor(0x31, 0x36, 0x3b)},
                                       std::pair{QPalette::Text, QColor(0xef, 0xf0, 0xf1)},
                                       std::pair{QPalette::WindowText, QColor(0xef, 0xf0, 0xf1)},
                                       std::pair{QPalette::Link, QColor(0x1d, 0x99, 0xf3)}})
        dark.setColor(role, colour);
    for (const auto& [name, palette] :
         {std::pair{"light", QApplication::palette()}, std::pair{"dark", dark}}) {
        HelpWindow window;
        window.setPalette(palette);
        // 0 stands for the contents page; with the six topics that makes the seven pages counted
        // in the link test.
        for (const int topic : {0, 1, 6, 7, 8, 9, 10}) {
            window.showTopic(topic);
            const QColor base = window.Browser->palette().color(QPalette::Base);
            const QColor text = window.Browser->palette().color(QPalette::Text);
            for (QTextBlock block = window.Browser->document()->begin(); block.isValid();
                 block = block.next()) {
                // The background is found from the outside in: the page's base, then the table
                // cell's brush, then the fragment's own. Plain text in a coloured table head is
                // thus measured against the head's colour.
                QColor behind = base;
                QTextCursor at(block);
                if (QTextTable* table = at.currentTable()) {
                    const QBrush cell = table->cellAt(at).format().background();
                    // A brush that was never set still returns a colour, black, so the style
                    // decides whether it counts.
                    if (cell.style() != Qt::NoBrush)
                        behind = cell.color();
                }
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat f = it.fragment().charFormat();
                    const QColor fore = f.foreground().style() == Qt::NoBrush ? text : f.foreground().color();
                    const QColor back =
                        f.background().style() == Qt::NoBrush ? behind : f.background().color();
                    EXPECT_GE(contrastRatio(fore, back), MinContrast)
                        << name << " topic " << topic << ": " << it.fragment().text().toStdString();
                }
            }
        }
    }
}

// F1 in the snooze dialog, which blocks every other window while it runs: the help it
// opens must still take clicks, or it could be neither read on nor closed.
TEST(HelpWindowTest, OpenedDuringAnApplicationModalDialogItStillTakesClicks) {
    HelpWindow window;
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    // A message box over the dialog, modal to it only.
    QDialog box(&dialog);
    box.setWindowModality(Qt::WindowModal);
    const auto clickContents = [&] {
        // Starting from topic 9 makes the click provable: if a modal window swallowed it, the
        // source would stay at topic9.html.
        window.showTopic(9);
        const auto* contents = window.findChild<QPushButton*>(QStringLiteral("ContentsButton"));
        // The click goes to the native window, where Qt applies modal blocking, so the button's
        // centre is converted to window coordinates.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          contents->mapTo(&window, contents->rect().center()));
        return window.Browser->source().toString().toStdString();
    };
    const std::string contentsPage = HelpWindow::contentsPage().toString().toStdString();
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(clickContents(), contentsPage) << "from the dialog";
        // Queued before box.exec(), which blocks, so that it runs in the box's own loop. Rejecting
        // the box and then the dialog lets both nested loops return.
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(clickContents(), contentsPage) << "from a box over it";
            box.reject();
            dialog.reject();
        });
        box.exec();
    });
    dialog.exec();

    // Opened again with no dialog running, it is a window of its own once more.
    window.hide();
    window.showTopic(9);
    ASSERT_TRUE(window.windowHandle());
    // A link to a dialog that was running earlier must not outlast it.
    EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
}

TEST(HelpWindowTest, EveryLinkOfThePagesLeadsToAPage) {
    HelpWindow window; // registers the pages
    const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    int pages = 0;
    for (QDirIterator it(QStringLiteral(":/help")); it.hasNext();) {
        const QString path = it.next();
        if (!path.endsWith(QStringLiteral(".html")))
            continue;
        ++pages;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        for (auto m = href.globalMatch(html); m.hasNext();) {
            const QString target = m.next().captured(1);
            // Targets are taken as bare file names: topic6.html is looked up as
            // :/help/topic6.html. A link with an anchor or a web address would fail here.
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + target))
                << path.toStdString() << " -> " << target.toStdString();
        }
    }
    // Also keeps the loop from passing on an empty folder; adding or removing a page means
    // changing this number.
    EXPECT_EQ(pages, 7);
}

} // namespace
