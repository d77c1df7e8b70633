// The row editor alone: its layouts, field checks, byte limits, OK / Cancel / Clear, its
// position and the byte-exact return of fields the user left alone.
#include "TestText.h"
#include "WindowTest.h"

#include "widgets/ErrorDisplay.h"
#include "windows/NoticeWindow.h"
#include "windows/RowEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

// Types text key by key; QTest's own key clicks take only ASCII.
void type(QWidget* w, const QString& text) {
    // The text travels in the event itself, so the key code can stay unknown. Each UTF-16 unit
    // gets its own press and release, which would split a character outside the basic plane into
    // halves; such text is pasted instead.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

const QString Stored = QStringLiteral("編集データを登録しました。");
const QString Cancelled = QStringLiteral("編集をキャンセルしました。");
const QString Partial = QStringLiteral("チャンネル項目以外は\n必ず入力して下さい。");

// Keeps one editor and one notice window per test. Both are built on demand rather than in a
// set-up step, because some tests must write the settings file before the editor reads its
// position from it.
class EditorTest : public WindowTest {
protected:
    TForm4& make() {
        // The notice window comes first, so it exists by the time an editor can end and announce
        // the outcome on it.
        notice = makeForm<TForm6>();
        editor = makeForm<TForm4>();
        return *editor;
    }
    // Hands a row over as the main window does and shows the editor (modeless, so the test
    // can work it; its end is then read from result()).
    TForm4& open(ListNo list, int row, const std::vector<std::pair<Field, QByteArray>>& texts = {}) {
        // A second call reuses the same window, which lets tests see whether anything of an
        // earlier showing remains. Fields that are not passed keep the bytes the last showing left
        // in them.
        TForm4& e = editor ? *editor : make();
        for (const auto& [field, text] : texts)
            e.text(field) = text;
        // List and row are set before show(), because the title, layout and focus checked right
        // after opening depend on them. Result 0 stands for "not ended yet": OK gives 1 and Cancel
        // gives 2, so an old value would hide a dialog that did not end.
        e.RowNo = row;
        e.ListNo = list;
        e.setResult(0);
        e.show();
        return e;
    }
    QComboBox* box(const char* name) { return editor->findChild<QComboBox*>(QLatin1String(name)); }
    // Looks the control up by its object name, which must match exactly; a wrong name gives null.
    QWidget* widget(const char* name) { return editor->findChild<QWidget*>(QLatin1String(name)); }

    std::unique_ptr<TForm6> notice;
    std::unique_ptr<TForm4> editor;
};

TEST_F(EditorTest, WindowHasNoTitleBarButtonsAndAFixedSize) {
    TForm4& e = open(1, 1);
    EXPECT_EQ(e.windowTitle(), QStringLiteral("一件別番組登録"));
    EXPECT_EQ(e.size(), QSize(365, 225));
    // Equal minimum and maximum sizes are what stops the user from resizing the window.
    EXPECT_EQ(e.minimumSize(), e.maximumSize());
    const Qt::WindowFlags flags = e.windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags &
                 (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(e.property("HelpContext").toInt(), 6);
    EXPECT_EQ(e.Button1->text(), QStringLiteral("Ｏ   Ｋ"));
    EXPECT_EQ(e.Button2->text(), QStringLiteral("Ｃａｎｃｅｌ"));
    EXPECT_EQ(e.Button3->text(), QStringLiteral("空白にする"));
    EXPECT_EQ(e.Edit1->toolTip(), QStringLiteral("文字数はこの枠一杯が目安です。"));
    EXPECT_EQ(e.ComboBox3->count(), 12);
    EXPECT_EQ(e.ComboBox3->itemText(1), QStringLiteral("30"));
    EXPECT_EQ(e.ComboBox2->itemText(11), QStringLiteral("11"));
    EXPECT_EQ(e.ComboBox4->itemText(30), QStringLiteral("31"));
    // The box for AM/PM takes no input method, while the title needs one for composing Japanese
    // text.
    EXPECT_FALSE(e.ComboBox1->lineEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(e.Edit1->testAttribute(Qt::WA_InputMethodEnabled));
}

// One expected layout: the x position of the controls that move, the controls that must be hidden,
// and the full Tab order, whose first entry must also hold the focus on opening.
struct LayoutCase {
    ListNo list;
    int row;
    const char* title;
    std::vector<std::pair<const char*, int>> lefts;
    std::vector<const char*> hidden;
    std::vector<const char*> tabOrder;
};
// GoogleTest finds this overload by argument type and prints the list number in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "list " << c.list;
}

class EditorLayout : public EditorTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(EditorLayout, FollowsTheListKind) {
    const LayoutCase& c = GetParam();
    // A showing for another kind first: nothing of it may show through.
    TForm4& e = open(c.list == EverydayList ? SpecialList : EverydayList, 2);
    // Ends the first showing as a cancel, so the kind under test opens on a window that was just
    // laid out for another one.
    e.done(2);
    open(c.list, c.row);

    EXPECT_EQ(e.Label1->text(), QString::fromUtf8(c.title));
    for (const auto& [name, left] : c.lefts)
        EXPECT_EQ(widget(name)->x(), left) << name;
    for (const char* name : {"ComboBox4", "Label7", "ComboBox5", "Label8", "ComboBox6", "Label9"}) {
        // Compares the characters, since == on two const char* would compare addresses. A name
        // that is missing from the hidden list is expected to be visible, so both directions get
        // checked.
        const bool hidden = std::find_if(c.hidden.begin(), c.hidden.end(), [&](const char* h) {
                                return qstrcmp(h, name) == 0;
                            }) != c.hidden.end();
        EXPECT_EQ(widget(name)->isVisible(), !hidden) << name;
    }
    // The order Tab walks, as Qt walks it.
    QStringList order;
    // The focus chain is a ring, so the walk starts at the window and stops when it comes back to
    // it.
    QWidget* w = &e;
    do {
        w = w->nextInFocusChain();
        // Hidden boxes stay in Qt's chain and have to be filtered out here. The line edit inside
        // an editable combo box hands its focus to the box through a focus proxy, so without that
        // test inner parts would be counted as stops.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(&e) && w->isEnabled() &&
            !w->focusProxy() && !w->objectName().isEmpty())
            order << w->objectName();
    } while (w != &e);
    QStringList expected;
    for (const char* name : c.tabOrder)
        expected << QLatin1String(name);
    // The whole list is compared, so an extra stop fails as well. Button3 is in none of the
    // expected orders and therefore must not be reachable by Tab.
    EXPECT_EQ(order, expected);
    EXPECT_EQ(e.focusWidget() ? e.focusWidget()->objectName() : QString(), expected.first());
}

// The time controls keep their spacing and move right as boxes are put before them: one day box
// shifts them by 56, two weekday boxes by 112. ComboBox1 thus stands at 16, 72 and 128, and Label4
// at 164, 220 and 276. A change to one position usually has to be carried through all three cases.
INSTANTIATE_TEST_SUITE_P(Kinds, EditorLayout,
                         testing::Values(LayoutCase{1,
                                                    1,
                                                    "日曜日の1行目を編集",
                                                    {{"ComboBox1", 16},
                                                     {"ComboBox2", 80},
                                                     {"ComboBox3", 136},
                                                     {"Label2", 16},
                                                     {"Label3", 108},
                                                     {"Label4", 164}},
                                                    {"ComboBox4", "Label7", "ComboBox5", "Label8",
                                                     "ComboBox6", "Label9"},
                                                    {"ComboBox1", "ComboBox2", "ComboBox3", "Edit1", "Edit2",
                                                     "Button1", "Button2"}},
                                         LayoutCase{8,
                                                    3,
                                                    "特別番組の3行目を編集",
                                                    {{"ComboBox4", 16},
                                                     {"ComboBox1", 72},
                                                     {"ComboBox2", 136},
                                                     {"ComboBox3", 192},
                                                     {"Label7", 44},
                                                     {"Label2", 72},
                                                     {"Label3", 164},
                                                     {"Label4", 220}},
                                                    {"ComboBox5", "Label8", "ComboBox6", "Label9"},
                                                    {"ComboBox4", "ComboBox1", "ComboBox2", "ComboBox3",
                                                     "Edit1", "Edit2", "Button1", "Button2"}},
                                         LayoutCase{9,
                                                    10,
                                                    "毎日の10行目を編集",
                                                    {{"ComboBox5", 16},
                                                     {"ComboBox6", 72},
                                                     {"ComboBox1", 128},
                                                     {"ComboBox2", 192},
                                                     {"ComboBox3", 248},
                                                     {"Label8", 16},
                                                     {"Label9", 72},
                                                     {"Label2", 128},
                                                     {"Label3", 220},
                                                     {"Label4", 276}},
                                                    {"ComboBox4", "Label7"},
                                                    {"ComboBox5", "ComboBox6", "ComboBox1", "ComboBox2",
                                                     "ComboBox3", "Edit1", "Edit2", "Button1", "Button2"}}));

// One input into one box. The last member is the text left afterwards, which is empty when the
// check rejected the input.
struct TypingCase {
    const char* box;
    const char* input; // UTF-8
    bool paste;
    const char* stays;
};
void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.box << " \"" << c.input << "\"";
}

class BoxTyping : public EditorTest, public testing::WithParamInterface<TypingCase> {};

TEST_P(BoxTyping, BadTextEmptiesTheBoxSilently) {
    const TypingCase& c = GetParam();
    // One kind serves for all boxes. ComboBox5 and ComboBox6 are hidden in a special row, but the
    // keys are sent straight to their line edits, so their checks still run.
    open(SpecialList, 1);
    QLineEdit* line = box(c.box)->lineEdit();
    if (c.paste) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.input));
        // A paste delivers the text in one step, whereas typing has it checked after each
        // character.
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    } else {
        type(line, QString::fromUtf8(c.input));
    }
    EXPECT_EQ(line->text(), QString::fromUtf8(c.stays));
    EXPECT_TRUE(fs.dialogs.boxes.empty());
}

// Typing "12" into the hour box passes at "1", then goes beyond 11 and empties the whole box
// instead of dropping the last digit. In "123" the third digit is stopped by the length limit
// first, so "12" stays. A single "A" already empties ComboBox1, which is why "am" and "PM" are
// pasted; lower case is refused. The day box takes 0 although its list ends at 31.
INSTANTIATE_TEST_SUITE_P(
    Checks, BoxTyping,
    testing::Values(TypingCase{"ComboBox2", "12", false, ""}, TypingCase{"ComboBox2", "11", false, "11"},
                    TypingCase{"ComboBox2", "05", false, "05"}, TypingCase{"ComboBox3", "7", false, "7"},
                    TypingCase{"ComboBox3", "123", false, "12"}, // two bytes at most
                    TypingCase{"ComboBox4", "0", false, "0"}, TypingCase{"ComboBox4", "32", false, ""},
                    TypingCase{"ComboBox1", "A", false, ""}, TypingCase{"ComboBox1", "am", true, ""},
                    TypingCase{"ComboBox1", "PM", true, "PM"}, TypingCase{"ComboBox5", "月", true, "月"},
                    TypingCase{"ComboBox6", "日", true, ""}));

TEST_F(EditorTest, ChoosingAnItemKeepsItsText) {
    TForm4& e = open(1, 1);
    // The first Down goes from no choice to item 0 and the second to item 1, which is "30". The
    // check on typed text must not empty a box filled this way.
    e.ComboBox3->setFocus();
    QTest::keyClick(e.ComboBox3, Qt::Key_Down);
    QTest::keyClick(e.ComboBox3, Qt::Key_Down);
    EXPECT_EQ(e.ComboBox3->currentText(), QStringLiteral("30"));
}

TEST_F(EditorTest, TitleAndChannelCountCp932Bytes) {
    TForm4& e = open(1, 1);
    // Each kanji takes two bytes in CP932: 22 of them make 44, and the 23rd would make 46 and is
    // refused. In the channel field five kanji fill 10 bytes, so even a one-byte "x" no longer
    // fits.
    type(e.Edit1, kanji(23));
    EXPECT_EQ(e.Edit1->text(), kanji(22));
    type(e.Edit2, kanji(5) + QStringLiteral("x"));
    EXPECT_EQ(e.Edit2->text(), kanji(5));

    // A paste is cut to what fits, on a character boundary, where it was put.
    e.Edit2->clear();
    type(e.Edit2, QStringLiteral("ab"));
    // The caret stands between "a" and "b". These take 2 of the 10 bytes, which leaves 8, so four
    // of the five pasted kanji go in and the caret ends at 1 + 4 = 5. The "b" behind the caret
    // must survive.
    e.Edit2->setCursorPosition(1);
    QGuiApplication::clipboard()->setText(kanji(5));
    QTest::keyClick(e.Edit2, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.Edit2->text(), QStringLiteral("a") + kanji(4) + QStringLiteral("b"));
    EXPECT_EQ(e.Edit2->cursorPosition(), 5);
}

TEST_F(EditorTest, CharacterWithoutCp932FormIsRefusedAtInput) {
    TForm4& e = open(1, 1);
    type(e.Edit1, QStringLiteral("ドラマ"));
    type(e.Edit1, QStringLiteral("한"));
    // The clipboard mixes encodable characters with one that CP932 lacks. Unlike a paste that is
    // too long, which is cut, this one is refused as a whole: not even its first three characters
    // arrive, and the caret stays at 3.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("再放送\xF0\x9F\x93\xBA"));
    QTest::keyClick(e.Edit1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.Edit1->text(), QStringLiteral("ドラマ"));
    EXPECT_EQ(e.Edit1->cursorPosition(), 3);
}

// One press of OK. Controls that are not listed stay empty, and the last member tells whether the
// row is accepted.
struct OkCase {
    const char* name;
    ListNo list;
    std::vector<std::pair<const char*, const char*>> typed; // control, UTF-8 text
    bool taken;
};
void PrintTo(const OkCase& c, std::ostream* os) {
    *os << c.name;
}

class OkButton : public EditorTest, public testing::WithParamInterface<OkCase> {};

TEST_P(OkButton, TakesOnlyCompleteOrBlankRows) {
    const OkCase& c = GetParam();
    TForm4& e = open(c.list, 1);
    for (const auto& [name, text] : c.typed) {
        QWidget* w = widget(name);
        // For a combo box the keys must go to its inner line edit; the two plain edits take them
        // directly. Pasting is needed because "PM" typed letter by letter would be emptied at "P".
        auto* b = qobject_cast<QComboBox*>(w);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
        QTest::keyClick(b ? b->lineEdit() : w, Qt::Key_V, Qt::ControlModifier);
    }
    // Calls the handler directly, so these cases test the decision about the row and not the way
    // the button is reached.
    e.Button1Click();

    if (c.taken) {
        EXPECT_EQ(e.result(), 1);
        EXPECT_FALSE(e.isVisible());
        EXPECT_TRUE(fs.dialogs.boxes.empty());
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->Panel1->text(), Stored);
        for (const auto& [name, text] : c.typed) {
            // Maps a control name to the field it returns. Whatever is not listed falls through to
            // Field::en, so a further control needs its own branch here or it would be compared
            // with the wrong field.
            const Field f = qstrcmp(name, "Edit1") == 0       ? Field::ti
                            : qstrcmp(name, "Edit2") == 0     ? Field::ch
                            : qstrcmp(name, "ComboBox1") == 0 ? Field::ap
                            : qstrcmp(name, "ComboBox2") == 0 ? Field::hh
                            : qstrcmp(name, "ComboBox3") == 0 ? Field::mm
                            : qstrcmp(name, "ComboBox4") == 0 ? Field::da
                            : qstrcmp(name, "ComboBox5") == 0 ? Field::fr
                                                              : Field::en;
            EXPECT_EQ(e.text(f), sjis(text)) << name;
        }
    } else {
        // Stops the test unless there is exactly one box, because the next lines read element 0.
        ASSERT_EQ(fs.dialogs.boxes.size(), 1u);
        EXPECT_EQ(fs.dialogs.boxes[0].text, Partial);
        EXPECT_EQ(fs.dialogs.boxes[0].caption, QStringLiteral("Tivoket"));
        EXPECT_EQ(fs.dialogs.boxes[0].icon, Dialogs::Icon::None);
        EXPECT_TRUE(e.isVisible());
        // A refused row leaves the dialog open with no result, so the user can complete it, and
        // nothing is announced as stored.
        EXPECT_EQ(e.result(), 0);
        EXPECT_FALSE(notice->isVisible());
    }
}

using T = std::vector<std::pair<const char*, const char*>>;
// A row is accepted when its required fields are all filled or all empty. The channel counts for
// neither side, so a channel alone passes as a blank row. A title of one space counts as filled.
// The required fields grow with the kind: a special row also needs the day, and an everyday row
// needs both weekdays, so leaving out ComboBox6 is refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, OkButton,
    testing::Values(
        OkCase{"EmptyRow", 1, {}, true}, OkCase{"OnlyTitle", 1, T{{"Edit1", "ニュース"}}, false},
        OkCase{"CompleteWithoutChannel", 1,
               T{{"ComboBox1", "PM"}, {"ComboBox2", "9"}, {"ComboBox3", "00"}, {"Edit1", "ニュース"}}, true},
        OkCase{"OnlyChannel", 1, T{{"Edit2", "NHK"}}, true},
        OkCase{"BlankTitle", 1,
               T{{"ComboBox1", "AM"}, {"ComboBox2", "0"}, {"ComboBox3", "5"}, {"Edit1", " "}}, true},
        OkCase{"SpecialWithoutDay", 8,
               T{{"ComboBox1", "PM"}, {"ComboBox2", "9"}, {"ComboBox3", "00"}, {"Edit1", "映画"}}, false},
        OkCase{"SpecialComplete", 8,
               T{{"ComboBox4", "0"},
                 {"ComboBox1", "PM"},
                 {"ComboBox2", "9"},
                 {"ComboBox3", "00"},
                 {"Edit1", "映画"}},
               true},
        OkCase{"EverydayWithoutTo", 9,
               T{{"ComboBox5", "月"},
                 {"ComboBox1", "AM"},
                 {"ComboBox2", "7"},
                 {"ComboBox3", "30"},
                 {"Edit1", "天気"}},
               false},
        OkCase{"EverydayComplete", 9,
               T{{"ComboBox5", "月"},
                 {"ComboBox6", "金"},
                 {"ComboBox1", "AM"},
                 {"ComboBox2", "7"},
                 {"ComboBox3", "30"},
                 {"Edit1", "天気"},
                 {"Edit2", "8"}},
               true}),
    [](const testing::TestParamInfo<OkCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, FieldsOfOtherKindsComeBackEmptyAfterOk) {
    // List 1 has no day or weekday fields, so these three values do not make the row incomplete:
    // it counts as blank, and OK accepts it without a message.
    TForm4& e = open(1, 2, {{Field::da, "5"}, {Field::fr, sjis("月")}, {Field::en, sjis("金")}});
    EXPECT_EQ(e.ComboBox4->currentText(), QStringLiteral("5")); // put into the hidden box
    e.Button1Click();
    EXPECT_EQ(e.result(), 1);
    EXPECT_TRUE(e.da.isEmpty());
    EXPECT_TRUE(e.fr.isEmpty());
    EXPECT_TRUE(e.en.isEmpty());

    // A special row keeps its day and loses only the weekday. The other fields are filled in
    // because OK would otherwise refuse a row that has a day but no time or title.
    open(SpecialList, 2,
         {{Field::da, "5"},
          {Field::fr, sjis("月")},
          {Field::ap, "AM"},
          {Field::hh, "1"},
          {Field::mm, "00"},
          {Field::ti, "x"}});
    e.Button1Click();
    EXPECT_EQ(e.da, QByteArray("5"));
    EXPECT_TRUE(e.fr.isEmpty());
}

// Loading and saving must not rewrite what the user did not touch. The title literal is split
// after \xFF because the letters A and B are hex digits and would be read as part of the escape;
// its length of 5 counts bytes, not characters.
TEST_F(EditorTest, UntouchedFieldsComeBackByteForByte) {
    // A hand-edited row: values the boxes would refuse, bytes that are no CP932, and 纊 in
    // its NEC-selected code (0xED40), which CP932 would write back as 0xFA5C.
    const QByteArray title("\xED\x40\xFF"
                           "AB",
                           5);
    TForm4& e = open(1, 6,
                     {{Field::ap, "pm"},
                      {Field::hh, "13"},
                      {Field::mm, "5"},
                      {Field::ti, title},
                      {Field::ch, "\xED\x40"}});
    EXPECT_EQ(e.ComboBox1->currentText(), QStringLiteral("pm"));
    EXPECT_EQ(e.ComboBox2->currentText(), QStringLiteral("13"));
    EXPECT_EQ(e.Edit1->text(), QStringLiteral("纊\uFFFDAB"));

    // The five bytes show as four characters, since 0xED40 is one character and the stray 0xFF
    // becomes U+FFFD. Position 4 is therefore the end of the text, and "C" is appended there.
    e.Edit1->setCursorPosition(4);
    type(e.Edit1, QStringLiteral("C"));
    e.Button1Click();
    ASSERT_EQ(e.result(), 1);
    EXPECT_EQ(e.ap, QByteArray("pm"));
    EXPECT_EQ(e.hh, QByteArray("13"));
    EXPECT_EQ(e.mm, QByteArray("5"));
    // Encoding the visible text afresh would change the first character to 0xFA5C and lose the
    // 0xFF. The edit must therefore keep the stored bytes of the old characters and encode only
    // the "C".
    EXPECT_EQ(e.ti, title + "C"); // the untouched characters keep their bytes
    EXPECT_EQ(e.ch, QByteArray("\xED\x40"));
}

TEST_F(EditorTest, ClearEmptiesTheShownFieldsAndOkBlanksTheRow) {
    TForm4& e = open(SpecialList, 4,
                     {{Field::da, "3"},
                      {Field::ap, "PM"},
                      {Field::hh, "8"},
                      {Field::mm, "00"},
                      {Field::ti, sjis("映画")},
                      {Field::ch, "BS"}});
    // Clear only empties the controls. The returned fields still hold the old row until OK copies
    // the empty boxes into them, so a Cancel after Clear would lose nothing.
    e.Button3Click();
    for (const char* name : {"ComboBox4", "ComboBox1", "ComboBox2", "ComboBox3"})
        EXPECT_TRUE(box(name)->currentText().isEmpty()) << name;
    EXPECT_TRUE(e.Edit1->text().isEmpty());
    EXPECT_TRUE(e.Edit2->text().isEmpty());
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.ti, sjis("映画")); // nothing returned yet

    e.Button1Click();
    EXPECT_EQ(e.result(), 1);
    for (Field f : {Field::da, Field::ap, Field::hh, Field::mm, Field::ti, Field::ch})
        EXPECT_TRUE(e.text(f).isEmpty());
}

TEST_F(EditorTest, CancelLeavesTheTextsAndAnnouncesItself) {
    TForm4& e = open(1, 1, {{Field::ti, sjis("ニュース")}});
    // Changes the box so that the later comparison proves something: the typed character must not
    // reach the returned title.
    type(e.Edit1, QStringLiteral("２"));
    e.Button2Click();
    EXPECT_EQ(e.result(), 2);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.ti, sjis("ニュース"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->Panel1->text(), Cancelled);
}

TEST_F(EditorTest, EnterAndEscapeEndNothing) {
    TForm4& e = open(1, 1);
    // A QDialog normally lets Enter press its default button and Escape reject it. Here both keys,
    // sent from several fields, must leave the window open with its result still 0.
    QTest::keyClick(e.Edit1, Qt::Key_Return);
    QTest::keyClick(e.ComboBox2->lineEdit(), Qt::Key_Enter);
    QTest::keyClick(e.Edit2, Qt::Key_Escape);
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.result(), 0);
    EXPECT_FALSE(e.Button1->isDefault());
    EXPECT_FALSE(e.Button2->autoDefault());
}

TEST_F(EditorTest, ModalShowingReturnsTheResultOfHowItEnded) {
    make();
    int cancelled = 0;
    auto answer = [&](std::function<void(TForm4&)> act) {
        // exec() blocks, so the action is queued beforehand and runs inside the dialog's own event
        // loop. It is captured by copy because answer() has returned by the time the timer fires.
        QTimer::singleShot(0, [&, act] {
            auto* modal = qobject_cast<TForm4*>(QApplication::activeModalWidget());
            ASSERT_NE(modal, nullptr);
            act(*modal);
        });
    };
    // Set by hand, as open() would show the editor modeless and exec() has to do the showing here.
    editor->ListNo = 1;
    editor->RowNo = 1;
    answer([](TForm4& e) { QTest::mouseClick(e.Button2, Qt::LeftButton); });
    EXPECT_EQ(editor->exec(), 2);
    // Adds 1 if the notice shows the cancel text. It is read now because the next ending by OK
    // replaces that text.
    cancelled += notice->Panel1->text() == Cancelled;

    answer([](TForm4& e) { QTest::mouseClick(e.Button1, Qt::LeftButton); });
    EXPECT_EQ(editor->exec(), 1);

    // Clears the text left by the previous ending. Closing the window gives 2 just as Cancel does,
    // but must announce nothing, and only an empty panel can show that.
    notice->Panel1->clear();
    answer([](TForm4& e) { e.close(); }); // the window manager's close
    EXPECT_EQ(editor->exec(), 2);
    EXPECT_TRUE(notice->Panel1->text().isEmpty());
    EXPECT_EQ(cancelled, 1);
}

TEST_F(EditorTest, PositionIsReadAtCreationAndWrittenAtEveryEnd) {
    // Written before the editor is made, since the position is read once at creation. Left is in
    // hexadecimal: 0x50 is 80, so the window must stand at x 80, y 120.
    fs.writeIni("[inputForm]\r\nTop=120\r\nLeft=0x50\r\n");
    TForm4& e = make();
    EXPECT_EQ(e.pos(), QPoint(80, 120));

    open(1, 1);
    EXPECT_EQ(e.pos(), QPoint(80, 120)); // placed where it was, not centred
    e.move(200, 150);
    e.Button2Click();
    // The save updates the existing entries in place: the section keeps its spelling and its key
    // order, while the hexadecimal value comes back as a decimal one.
    EXPECT_EQ(fs.readIni(), QByteArray("[inputForm]\r\nTop=150\r\nLeft=200\r\n"));

    open(1, 1);
    e.move(33, 44);
    e.Button1Click();
    EXPECT_EQ(fs.settingsFile->readInteger("InputForm", "Top", 0), 44);
    EXPECT_EQ(fs.settingsFile->readInteger("InputForm", "Left", 0), 33);

    TForm4 next(forms, fs.services); // the next start
    EXPECT_EQ(next.pos(), QPoint(33, 44));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EditorTest, WithoutSettingsFileItOpensAt50x50) {
    TForm4& e = make();
    EXPECT_EQ(e.pos(), QPoint(50, 50));
    // Building the editor with default values must not create the settings file.
    EXPECT_FALSE(QFile::exists(fs.iniPath));
}

TEST_F(EditorTest, RefusedPositionWriteIsReportedAndTheDialogStillEnds) {
    TForm4& e = make();
    // Ends the test at once if writing could not be blocked, because the checks below would then
    // prove nothing.
    ASSERT_TRUE(fs.refuseWrites());
    open(1, 1);
    e.Button1Click();
    EXPECT_EQ(e.result(), 1);
    EXPECT_FALSE(e.isVisible());
    open(1, 1);
    e.Button2Click();
    EXPECT_EQ(e.result(), 2);
    // Each of the two endings tries to save the position and reports its own failure. Neither
    // failure may change the result or keep the window open.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], fs.iniPath + QStringLiteral(" に書き込めません"));
}

} // namespace
