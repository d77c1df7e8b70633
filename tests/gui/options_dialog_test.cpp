// The options dialog: loading, the minutes check and its arrows, saving, closing, trying out
// the sound and the program, and browsing for files.
#include "TestText.h"
#include "WindowTest.h"

#include "desktop/QtDialogs.h"
#include "schedule/Options.h"
#include "widgets/ErrorDisplay.h"
#include "windows/MainWindow.h"
#include "windows/OptionsDialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

// Tests compare this text exactly and count boxes by it, so the full-width digits must match the
// dialog's wording character for character.
const QString MinutesMessage = QStringLiteral("事前表示項目は０分前から３０分前まで指定可能です。");

// Fixture for the options dialog. A test first writes the settings file if it needs one, then
// calls make(), then open(); creating and showing each load from the file. Typing and clicks go to
// the real widgets. The results are read back from the stored file, from the boxes recorded in
// fs.dialogs and from the error texts in errors.
class ConfigTest : public WindowTest {
protected:
    // A second call builds the new dialog and then destroys the old one, so references from an
    // earlier call must not be used afterwards.
    TForm5& make() {
        form = makeForm<TForm5>();
        return *form;
    }
    // Shows the dialog as the main window's options button does.
    void open() {
        // The window has to be made active as well as shown: a widget reports hasFocus() as true
        // only in the active window, and the checks on focus depend on it.
        form->show();
        QApplication::setActiveWindow(form.get());
    }

    // The fallback text tells a key that is absent from one stored without a value, so a
    // comparison with an empty array fails when the key was never written.
    QByteArray value(const char* section, const char* key) const {
        return fs.settingsFile->readString(section, key, QByteArrayLiteral("<missing>"));
    }
    // Counts over all boxes since the test began. The tests never clear the list, so one message
    // at creation and another at showing give 2.
    int boxesWith(const QString& text) const { return int(fs.dialogs.texts().count(text)); }
    void typeMinutes(const QString& keys) { QTest::keyClicks(form->Edit141, keys); }
    // Selecting everything lets the next typed key replace the text in one step. Emptying the
    // field first would trigger the reset to 10 and add a message of its own.
    void selectAllMinutes() { QTest::keyClick(form->Edit141, Qt::Key_A, Qt::ControlModifier); }

    // As a member of the derived class it is destroyed before the base part of the fixture, so the
    // dialog goes while the services and the form list it was built with still exist.
    std::unique_ptr<TForm5> form;
};

TEST_F(ConfigTest, WithoutSettingsFileShowsDefaults) {
    TForm5& f = make();
    open();

    EXPECT_EQ(f.Edit141->text(), QStringLiteral("10"));
    EXPECT_EQ(f.Edit142->text(), QString());
    EXPECT_EQ(f.Edit1->text(), QString());
    // Ticked here means switched off: the sound and the program do not run until the user clears
    // these boxes.
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_TRUE(f.CheckBox3->isChecked());
    EXPECT_FALSE(f.CheckBox2->isChecked());
    EXPECT_TRUE(f.CheckBox4->isChecked()) << "desktop notices are on by default";
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    EXPECT_EQ(f.pos(), QPoint(40, 40));
    EXPECT_TRUE(f.BitBtn2->hasFocus());
    EXPECT_TRUE(fs.dialogs.boxes.empty());
    EXPECT_FALSE(QFile::exists(fs.iniPath)) << "loading writes nothing";
}

TEST_F(ConfigTest, LoadsStoredOptionsAndPosition) {
    // The values are irregular on purpose of the check: Top is hexadecimal, 0x64 giving y = 100;
    // min keeps its leading zero; PrgOnOff is 2 and still counts as ticked. The path is stored as
    // CP932 bytes and must come back as readable text.
    fs.writeIni("[ConfigForm]\r\nTop=0x64\r\nLeft=77\r\n[OPTION]\r\nmin=05\r\nStartUp=1\r\n"
                "Wave=/snd/" +
                sjis("お知らせ") + ".wav\r\nWavOnOff=0\r\nPrg=/usr/bin/tv\r\nPrgOnOff=2\r\nNotify=0\r\n");
    TForm5& f = make();
    // Leaves the first tab before showing, so the check for index 0 below can pass only if showing
    // switches back.
    f.PageControl1->setCurrentIndex(2);
    open();

    EXPECT_EQ(f.pos(), QPoint(77, 100));
    EXPECT_EQ(f.Edit141->text(), QStringLiteral("05"));
    EXPECT_TRUE(f.CheckBox2->isChecked());
    EXPECT_EQ(f.Edit142->text(), QStringLiteral("/snd/お知らせ.wav"));
    EXPECT_FALSE(f.CheckBox1->isChecked());
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("/usr/bin/tv"));
    EXPECT_TRUE(f.CheckBox3->isChecked());
    EXPECT_FALSE(f.CheckBox4->isChecked());
    EXPECT_EQ(f.PageControl1->currentIndex(), 0) << "the first tab on every showing";
    EXPECT_TRUE(fs.dialogs.boxes.empty());
}

// The range check runs after each keystroke. "5" lies within 0 to 30 and stays; the added "0"
// makes 50, so the field returns to "10" and one message appears at once, without waiting for OK.
TEST_F(ConfigTest, TypingFiveThenZeroResetsFiftyWithMessage) {
    TForm5& f = make();
    open();
    selectAllMinutes();
    typeMinutes(QStringLiteral("5"));
    EXPECT_EQ(f.Edit141->text(), QStringLiteral("5"));
    EXPECT_TRUE(fs.dialogs.boxes.empty());

    typeMinutes(QStringLiteral("0"));
    EXPECT_EQ(f.Edit141->text(), QStringLiteral("10"));
    ASSERT_EQ(fs.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fs.dialogs.boxes[0].text, MinutesMessage);
    EXPECT_EQ(fs.dialogs.boxes[0].caption, QStringLiteral("Tivoket"));
    EXPECT_EQ(fs.dialogs.boxes[0].icon, Dialogs::Icon::None);
}

// An empty field counts as out of range. Putting "10" back is itself a change of text, but it must
// not raise a second message, hence the exact count of 1.
TEST_F(ConfigTest, DeletingAllMinutesResetsWithMessage) {
    TForm5& f = make();
    open();
    selectAllMinutes();
    QTest::keyClick(f.Edit141, Qt::Key_Backspace);
    EXPECT_EQ(f.Edit141->text(), QStringLiteral("10"));
    EXPECT_EQ(boxesWith(MinutesMessage), 1);
}

// Both steps, "0" and then "05", are in range, so no message comes. The minutes are saved as the
// text typed, not as a number, or the leading zero would be lost.
TEST_F(ConfigTest, TypedZeroFiveIsSavedAsZeroFive) {
    TForm5& f = make();
    open();
    selectAllMinutes();
    typeMinutes(QStringLiteral("05"));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(value("OPTION", "min"), QByteArray("05"));
    EXPECT_TRUE(fs.dialogs.boxes.empty());
}

// One step of the arrows: the text put into the field, the direction, and the text expected
// afterwards.
struct ArrowCase {
    const char* start;
    bool up;
    const char* result;
};

// GoogleTest finds this overload through the argument's namespace and uses it to name the case in
// failure output. It must stay in the same namespace as the struct.
void PrintTo(const ArrowCase& c, std::ostream* os) {
    *os << c.start << (c.up ? " up" : " down");
}

class ConfigArrowTest : public ConfigTest, public testing::WithParamInterface<ArrowCase> {};

// The arrows wrap without a message and start from the number the field shows.
TEST_P(ConfigArrowTest, ArrowsStepTheField) {
    const ArrowCase& c = GetParam();
    TForm5& f = make();
    open();
    // Sets the starting text again before each of the two ways of stepping, because the first step
    // has already changed the field. The button and the arrow key must give the same result.
    f.Edit141->setText(QString::fromLatin1(c.start));
    QTest::mouseClick(c.up ? f.UpDown1->upButton() : f.UpDown1->downButton(), Qt::LeftButton);
    EXPECT_EQ(f.Edit141->text(), QString::fromLatin1(c.result));
    f.Edit141->setText(QString::fromLatin1(c.start));
    QTest::keyClick(f.Edit141, c.up ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(f.Edit141->text(), QString::fromLatin1(c.result)) << "arrow key in the field";
    EXPECT_TRUE(fs.dialogs.boxes.empty());
}

// The first two cases wrap at the ends: 30 up gives 0, 0 down gives 30. "05" up gives "6", since
// the step works on the number 5 and writes it back without padding. "12" down is the plain case.
INSTANTIATE_TEST_SUITE_P(Minutes, ConfigArrowTest,
                         testing::Values(ArrowCase{"30", true, "0"}, ArrowCase{"0", false, "30"},
                                         ArrowCase{"05", true, "6"}, ArrowCase{"12", false, "11"}));

class ConfigStoredMinutesTest : public ConfigTest, public testing::WithParamInterface<const char*> {};

// A stored value outside 0..30 shows "10" and the message, but the file keeps it until OK.
TEST_P(ConfigStoredMinutesTest, BadStoredMinutesResetAtLoad) {
    // Kept as a variable so that the whole file can be compared with it after showing: the reset
    // to 10 happens in the field and must not reach the file by itself.
    const QByteArray content = QByteArray("[OPTION]\r\nmin=") + GetParam() + "\r\n";
    fs.writeIni(content);
    TForm5& f = make();
    EXPECT_EQ(f.Edit141->text(), QStringLiteral("10"));
    EXPECT_EQ(boxesWith(MinutesMessage), 1) << "already on creation";

    open();
    // Showing reads the file again, and the bad value is still there although the field already
    // held "10". That makes the second message.
    EXPECT_EQ(boxesWith(MinutesMessage), 2) << "and again on showing";
    EXPECT_EQ(fs.readIni(), content);

    // OK stores what the field shows, so this is the step that replaces the bad value in the file.
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(value("OPTION", "min"), QByteArray("10"));
}

INSTANTIATE_TEST_SUITE_P(Minutes, ConfigStoredMinutesTest, testing::Values("45", "abc", "31", "-1", ""));

// The expected text fixes the order of sections and keys as well as the values. The position is
// written along with the options, and lines end in CR LF.
TEST_F(ConfigTest, OkOnFreshFileWritesEveryKeyInOrder) {
    TForm5& f = make();
    open();
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(fs.readIni(),
              QByteArray("[ConfigForm]\r\nTop=40\r\nLeft=40\r\n[OPTION]\r\nmin=10\r\nStartUp=0\r\n"
                         "Wave=\r\nWavOnOff=1\r\nPrg=\r\nPrgOnOff=1\r\nNotify=1\r\n"));
    // Each option the dialog edits, in the table's order, with the table's default.
    QByteArray options = "[OPTION]\r\n";
    // Builds the same options section from the table, so an option added there with a field but
    // not covered by the literal above makes the test fail. Options without a field are skipped
    // because the dialog does not write them to a fresh file.
    for (const Options::Option& o : Options::table()) {
        if (o.field)
            options += QByteArray(o.key) + '=' +
                       (o.isSwitch() ? (o.switchDefault ? "1" : "0") : o.textDefault) + "\r\n";
    }
    EXPECT_TRUE(fs.readIni().endsWith(options)) << fs.readIni().constData();
    // The dialog is already hidden here. The click is sent straight to the button and must save
    // again, now with the changed box.
    f.CheckBox4->setChecked(false);
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(value("OPTION", "Notify"), QByteArray("0"));
}

// The table and the dialog agree: each option that names a field is loaded into it and saved
// from it, one without a field is left as the file has it, and every control of the pages that
// holds a value is an option's field.
TEST_F(ConfigTest, EveryOptionOfTheTableIsLoadedIntoItsFieldAndSavedFromIt) {
    // Every text 7 and every switch the other way from its default: nothing a field shows of
    // itself.
    const auto stored = [](const Options::Option& o) {
        // "7" suits the minutes field too: it is within 0 to 30, so the range check leaves it
        // alone. The same holds for the "8" put in later.
        return o.isSwitch() ? QByteArray(o.switchDefault ? "0" : "1") : QByteArray("7");
    };
    QByteArray content = "[OPTION]\r\n";
    for (const Options::Option& o : Options::table())
        content += QByteArray(o.key) + '=' + stored(o) + "\r\n";
    fs.writeIni(content);
    TForm5& f = make();
    open();
    for (const Options::Option& o : Options::table()) {
        if (!o.field)
            continue;
        if (o.isSwitch()) {
            // The table names a field by its object name, so renaming a widget without changing
            // the table ends the test here. The ASSERT also prevents the null pointer from being
            // used below.
            auto* box = f.findChild<QCheckBox*>(QLatin1String(o.field));
            ASSERT_NE(box, nullptr) << o.key << ": no check box " << o.field;
            EXPECT_EQ(box->isChecked(), !o.switchDefault) << o.key;
            box->setChecked(o.switchDefault);
        } else {
            // Compares the field's bytes rather than its text, as bytes are what the file holds.
            auto* text = f.findChild<Cp932Edit*>(QLatin1String(o.field));
            ASSERT_NE(text, nullptr) << o.key << ": no text field " << o.field;
            EXPECT_EQ(text->bytes(), QByteArray("7")) << o.key;
            text->setText(QStringLiteral("8"));
        }
    }
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    for (const Options::Option& o : Options::table()) {
        // A switch with default on runs like this: stored "0", loaded unticked, ticked by the
        // test, saved "1". An option without a field was never touched, so its stored value must
        // survive the save.
        const QByteArray changed = o.isSwitch() ? QByteArray(o.switchDefault ? "1" : "0") : QByteArray("8");
        EXPECT_EQ(value("OPTION", o.key), o.field ? changed : stored(o)) << o.key;
    }

    // The check in the other direction, from a control's object name back to the table. It catches
    // a control added to a page whose value would never be saved.
    const auto isField = [](const QString& name) {
        const auto table = Options::table();
        return std::any_of(table.begin(), table.end(), [&](const Options::Option& o) {
            return o.field && name == QLatin1String(o.field);
        });
    };
    for (QWidget* w : f.PageControl1->findChildren<QWidget*>()) {
        const auto* button = qobject_cast<QAbstractButton*>(w);
        // Checkable buttons cover check boxes and radio buttons. Plain push buttons hold no value
        // and are passed over.
        const bool holdsValue = (button && button->isCheckable()) || qobject_cast<QLineEdit*>(w) ||
                                qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        if (holdsValue) {
            EXPECT_TRUE(isField(w->objectName()))
                << w->objectName().toStdString() << " edits no option of the table";
        }
    }
}

// The desktop-notice box sits in the advance group's free room: every control placed before
// keeps its place, and the new box overlaps none of them.
TEST_F(ConfigTest, NoticeBoxMovesNothingAndOverlapsNothing) {
    TForm5& f = make();
    open();
    EXPECT_EQ(f.CheckBox4->parentWidget(), f.Panel2);
    EXPECT_EQ(f.CheckBox4->text(), QStringLiteral("デスクトップにも通知"));
    EXPECT_TRUE(f.Panel2->rect().contains(f.CheckBox4->geometry()));
    // Each geometry is relative to the control's own parent. Edit141 ends at 16 + 33 = 49, exactly
    // where UpDown1 begins, so the two touch without overlapping.
    const std::vector<std::pair<QWidget*, QRect>> placed = {{f.Panel2, {24, 16, 169, 105}},
                                                            {f.Panel3, {16, 16, 137, 25}},
                                                            {f.Edit141, {16, 56, 33, 24}},
                                                            {f.UpDown1, {49, 56, 15, 24}},
                                                            {f.Panel4, {216, 16, 177, 105}}};
    for (const auto& [w, geometry] : placed)
        EXPECT_EQ(w->geometry(), geometry) << w->objectName().toStdString();
    // At least its place of old; wider where its text needs it.
    EXPECT_EQ(f.CheckBox2->pos(), QPoint(16, 64));
    EXPECT_GE(f.CheckBox2->width(), 137);
    EXPECT_EQ(f.Label30->pos(), QPoint(72, 61));
    for (QWidget* w : std::initializer_list<QWidget*>{f.Panel3, f.Edit141, f.UpDown1, f.Label30})
        EXPECT_FALSE(w->geometry().intersects(f.CheckBox4->geometry())) << w->objectName().toStdString();
}

// 起動時アイコン化 is seen whole in its panel whatever the font's width: as it is made, and in
// fonts that need more room than its place (a wide CJK font), up to more than the panel has.
TEST_F(ConfigTest, StartInTrayBoxShowsItsWholeTextInAnyFont) {
    // Each pass makes a new dialog, so a box widened for one size does not help the next. The font
    // is set before showing, and the checks look at the shown dialog.
    for (const int pixels : {16, 22, 40}) {
        TForm5& f = make();
        QFont font = f.CheckBox2->font();
        font.setPixelSize(pixels);
        f.CheckBox2->setFont(font);
        open();
        // The size hint follows the box's current font, so this proves the text fits the box, and
        // the next check that the box fits the panel. Both must hold together, even at the largest
        // size.
        EXPECT_LE(f.CheckBox2->sizeHint().width(), f.CheckBox2->width()) << pixels;
        EXPECT_TRUE(f.Panel4->rect().contains(f.CheckBox2->geometry())) << pixels;
        EXPECT_EQ(f.CheckBox2->y(), 64) << pixels;
        f.hide();
    }
}

// One path and one box state, used for the sound and for the program alike, with the value
// expected in both off switches.
struct SwitchCase {
    const char* path;
    bool ticked;
    const char* stored;
};

// The quotes make a path of blanks visible in the failure output.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << '"' << c.path << '"' << (c.ticked ? " ticked" : "");
}

class ConfigSwitchTest : public ConfigTest, public testing::WithParamInterface<SwitchCase> {};

// WavOnOff and PrgOnOff are off switches, always 1 without a path; blanks are a path.
TEST_P(ConfigSwitchTest, OffSwitchFollowsPathAndBox) {
    const SwitchCase& c = GetParam();
    TForm5& f = make();
    open();
    f.Edit142->setText(QString::fromLatin1(c.path));
    f.CheckBox1->setChecked(c.ticked);
    f.Edit1->setText(QString::fromLatin1(c.path));
    f.CheckBox3->setChecked(c.ticked);
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(value("OPTION", "WavOnOff"), QByteArray(c.stored));
    EXPECT_EQ(value("OPTION", "PrgOnOff"), QByteArray(c.stored));
    const QByteArray saved = fs.readIni(); // raw: reading would trim a path of blanks
    // The line breaks on both sides pin the whole line: with "/a/b", a stored "/a/b/c" would not
    // match.
    EXPECT_TRUE(saved.contains("\r\nWave=" + QByteArray(c.path) + "\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("\r\nPrg=" + QByteArray(c.path) + "\r\n")) << saved.constData();
}

// "/a/b" follows the box: unticked stores 0, ticked stores 1. The last case shows that the path is
// not trimmed before it is judged: a single blank still lets the switch be 0.
INSTANTIATE_TEST_SUITE_P(Switches, ConfigSwitchTest,
                         testing::Values(SwitchCase{"", false, "1"}, SwitchCase{"", true, "1"},
                                         SwitchCase{"/a/b", false, "0"}, SwitchCase{"/a/b", true, "1"},
                                         SwitchCase{" ", false, "0"}));

TEST_F(ConfigTest, UnchangedPathsKeepTheirBytesEvenWhenNotCp932) {
    // The length is given explicitly: 5 characters of "/snd/" and 3 raw bytes make 8. 0x81 opens a
    // two-byte character in CP932, but 0xff cannot follow it.
    const QByteArray wave = QByteArray("/snd/\x81\xff\xa0", 8); // not valid CP932
    const QByteArray program = "/opt/" + sjis("テレビ") + "/run";
    fs.writeIni("[OPTION]\r\nWave=" + wave + "\r\nPrg=" + program + "\r\n");
    TForm5& f = make();
    open();
    // Changes an unrelated option, so the save has something to do while both paths go from file
    // to field and back untouched.
    f.CheckBox2->setChecked(true);
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(value("OPTION", "Wave"), wave);
    EXPECT_EQ(value("OPTION", "Prg"), program);
}

// A stored path with a byte that is not CP932 can still be edited elsewhere, and that byte
// survives the edit.
TEST_F(ConfigTest, PathWithABadByteStaysEditableAndKeepsTheByte) {
    // 8 bytes of "/snd/caf", the byte 0xe9 and 4 of ".wav" make 13. In CP932 0xe9 would open a
    // two-byte character, but the dot cannot be its second half, so it stands alone as a bad byte.
    const QByteArray wave = QByteArray("/snd/caf\xe9.wav", 13);
    fs.writeIni("[OPTION]\r\nWave=" + wave + "\r\n");
    TForm5& f = make();
    open();
    f.Edit142->setFocus();
    // Moves the cursor to the end without selecting, so Backspace removes just the "v" and the
    // typed "x" turns ".wav" into ".wax".
    f.Edit142->end(false);
    QTest::keyClick(f.Edit142, Qt::Key_Backspace);
    QTest::keyClicks(f.Edit142, QStringLiteral("x"));
    EXPECT_TRUE(f.Edit142->text().endsWith(QStringLiteral(".wax")));
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(value("OPTION", "Wave"), QByteArray("/snd/caf\xe9.wax", 13));
}

TEST_F(ConfigTest, CharactersWithoutCp932FormAreRefusedWhenTyped) {
    TForm5& f = make();
    open();
    QTest::keyClicks(f.Edit142, QStringLiteral("/a"));
    // The event carries the character in its text and has no key code, as the Hangul letter has no
    // key of its own here.
    QKeyEvent hangul(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("한"));
    QApplication::sendEvent(f.Edit142, &hangul);
    // An insertion is taken or refused as a whole: the valid "x" is dropped together with the
    // letter CP932 lacks. What remains is "/a" and the later "b".
    f.Edit142->insert(QStringLiteral("x한")); // as a paste does
    f.Edit142->insert(QStringLiteral("b"));
    EXPECT_EQ(f.Edit142->text(), QStringLiteral("/ab"));
}

TEST_F(ConfigTest, CancelWritesOnlyThePositionAndNextShowingReloads) {
    const QByteArray content = "[OPTION]\r\nmin=20\r\nWave=/a.wav\r\nWavOnOff=0\r\n";
    fs.writeIni(content);
    TForm5& f = make();
    open();
    f.Edit141->setText(QStringLiteral("3"));
    f.Edit142->setText(QStringLiteral("/other.wav"));
    f.CheckBox1->setChecked(true);
    f.CheckBox2->setChecked(true);
    f.PageControl1->setCurrentIndex(1);
    f.move(100, 120);

    QTest::mouseClick(f.BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    // The old content must come first and unchanged, with the position section added behind it; an
    // edited option leaking into the file would show here.
    EXPECT_EQ(fs.readIni(), content + "[ConfigForm]\r\nTop=120\r\nLeft=100\r\n");

    // Moves the hidden dialog away from the stored place, so the position checked after showing
    // must have been read from the file.
    f.move(0, 0);
    open();
    EXPECT_EQ(f.Edit141->text(), QStringLiteral("20"));
    EXPECT_EQ(f.Edit142->text(), QStringLiteral("/a.wav"));
    EXPECT_FALSE(f.CheckBox1->isChecked());
    EXPECT_FALSE(f.CheckBox2->isChecked());
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    EXPECT_EQ(f.pos(), QPoint(100, 120));
}

// Each way of closing gets its own position, from (10, 20) for the first to (13, 23) for the last.
// A way that writes nothing would leave the previous numbers in the file and fail.
TEST_F(ConfigTest, EveryWayOfClosingWritesThePosition) {
    const std::vector<std::pair<const char*, std::function<void(TForm5&)>>> ways = {
        {"close box", [](TForm5& f) { f.close(); }},
        {"Esc", [](TForm5& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Cancel", [](TForm5& f) { QTest::mouseClick(f.BitBtn2, Qt::LeftButton); }},
        {"OK", [](TForm5& f) { QTest::mouseClick(f.BitBtn1, Qt::LeftButton); }},
    };
    TForm5& f = make();
    int n = 0;
    for (const auto& [name, closeIt] : ways) {
        open();
        f.move(10 + n, 20 + n);
        closeIt(f);
        EXPECT_FALSE(f.isVisible()) << name;
        EXPECT_EQ(value("ConfigForm", "Left"), QByteArray::number(10 + n)) << name;
        EXPECT_EQ(value("ConfigForm", "Top"), QByteArray::number(20 + n)) << name;
        ++n;
    }
}

TEST_F(ConfigTest, FailedSaveKeepsWindowOpenAndWritesNothing) {
    TForm5& f = make();
    open();
    // Writing is blocked only after the dialog is open. If it cannot be blocked, the test stops,
    // as the checks below would mean nothing.
    ASSERT_TRUE(fs.refuseWrites());

    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    // OK has both a position and options to store, yet one failed save must give one error, not
    // one for each value.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("%1 に書き込めません").arg(fs.iniPath));

    // Closing must still be possible: the failed position write is shown, the window hides.
    QTest::mouseClick(f.BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(errors.size(), 2);
}

// No button is the default: Enter in a field neither saves nor closes; a focused button
// still takes it.
TEST_F(ConfigTest, EnterInAFieldPressesNoButton) {
    TForm5& f = make();
    open();
    // The casts give both pointers the common type the list needs.
    for (QLineEdit* field : {static_cast<QLineEdit*>(f.Edit141), static_cast<QLineEdit*>(f.Edit142)}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible()) << field->objectName().toStdString();
    }
    // Closing would write the position, so the absence of the file shows that Enter neither saved
    // nor closed.
    EXPECT_FALSE(QFile::exists(fs.iniPath));
    f.BitBtn2->setFocus();
    QTest::keyClick(f.BitBtn2, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(ConfigTest, ShowingWhileVisibleKeepsWhatWasTyped) {
    TForm5& f = make();
    open();
    f.Edit142->setText(QStringLiteral("/typed.wav"));
    // There is no settings file, so a reload at this point would replace the typed path with the
    // default.
    f.show();
    EXPECT_EQ(f.Edit142->text(), QStringLiteral("/typed.wav"));
}

TEST_F(ConfigTest, TryingOutIgnoresTheOffSwitches) {
    const QByteArray wave = "/snd/" + sjis("音") + ".wav";
    fs.writeIni("[OPTION]\r\nWave=" + wave + "\r\nWavOnOff=1\r\nPrg=/usr/bin/tv --full\r\nPrgOnOff=1\r\n");
    TForm5& f = make();
    open();
    // Makes sure both off switches really are ticked; otherwise the calls below would not show
    // that the try-out buttons ignore them.
    ASSERT_TRUE(f.CheckBox1->isChecked());
    ASSERT_TRUE(f.CheckBox3->isChecked());

    QTest::mouseClick(f.BitBtn5, Qt::LeftButton);
    QTest::mouseClick(f.BitBtn6, Qt::LeftButton);
    // Comparing the whole list also proves a single call. The sound gets the path in the CP932
    // bytes of the file, and the program line keeps its argument instead of being split at the
    // blank.
    EXPECT_EQ(fs.sound.played, std::vector<QByteArray>{wave});
    EXPECT_EQ(fs.shell.opened, std::vector<QByteArray>{"/usr/bin/tv --full"}) << "passed whole";
    EXPECT_TRUE(fs.dialogs.boxes.empty());
}

TEST_F(ConfigTest, TryingOutWithEmptyFieldsOnlyTellsSo) {
    TForm5& f = make();
    open();
    QTest::mouseClick(f.BitBtn5, Qt::LeftButton);
    QTest::mouseClick(f.BitBtn6, Qt::LeftButton);
    EXPECT_TRUE(fs.sound.played.empty());
    EXPECT_TRUE(fs.shell.opened.empty());
    ASSERT_EQ(fs.dialogs.boxes.size(), 2u);
    EXPECT_EQ(fs.dialogs.boxes[0].text, QStringLiteral("ＷＡＶＥファイルを指定してください。"));
    EXPECT_EQ(fs.dialogs.boxes[1].text, QStringLiteral("起動するプログラムを指定してください。"));
    // Unlike the minutes message, which has no icon and the program's name as caption, these two
    // are information boxes.
    for (const auto& box : fs.dialogs.boxes) {
        EXPECT_EQ(box.icon, Dialogs::Icon::Information);
        EXPECT_EQ(box.caption, QStringLiteral("情報"));
    }
}

// The button and the field it fills are given by object name, followed by the title and filter
// that the file dialog must be asked for.
struct BrowseCase {
    const char* button;
    const char* field;
    const char* title;
    const char* filter;
};

void PrintTo(const BrowseCase& c, std::ostream* os) {
    *os << c.button;
}

class ConfigBrowseTest : public ConfigTest, public testing::WithParamInterface<BrowseCase> {};

TEST_P(ConfigBrowseTest, ChosenFileGoesIntoFieldCancelAndUnstorablePathsChangeNothing) {
    const BrowseCase& c = GetParam();
    TForm5& f = make();
    open();
    auto* button = f.findChild<QPushButton*>(QString::fromLatin1(c.button));
    auto* field = f.findChild<QLineEdit*>(QString::fromLatin1(c.field));
    ASSERT_TRUE(button && field);
    // The answers are used up in order, one for each click: a path CP932 can hold, a cancelled
    // dialog, and a path with a Hangul letter that CP932 cannot hold.
    fs.dialogs.files = {QStringLiteral("/home/太郎/ファイル"), std::nullopt, QStringLiteral("/home/한/x")};

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("/home/太郎/ファイル"));
    QTest::mouseClick(button, Qt::LeftButton); // cancelled
    EXPECT_EQ(field->text(), QStringLiteral("/home/太郎/ファイル"));
    EXPECT_TRUE(fs.dialogs.boxes.empty());
    QTest::mouseClick(button, Qt::LeftButton); // a path CP932 cannot hold
    EXPECT_EQ(field->text(), QStringLiteral("/home/太郎/ファイル"));
    // The unstorable path is refused with one message, while cancelling stayed silent. The field
    // keeps the first choice both times.
    EXPECT_EQ(fs.dialogs.boxes.size(), 1u);

    ASSERT_EQ(fs.dialogs.fileRequests.size(), 3u);
    EXPECT_EQ(fs.dialogs.fileRequests[0].first, QString::fromUtf8(c.title));
    EXPECT_EQ(fs.dialogs.fileRequests[0].second, QString::fromUtf8(c.filter));
    EXPECT_FALSE(QFile::exists(fs.iniPath)) << "nothing is saved before OK";

    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    // The key to check follows from which field was filled, and the path must arrive in the file
    // as CP932.
    EXPECT_EQ(value("OPTION", f.Edit142 == field ? "Wave" : "Prg"), sjis("/home/太郎/ファイル"));
}

INSTANTIATE_TEST_SUITE_P(Buttons, ConfigBrowseTest,
                         testing::Values(BrowseCase{"BitBtn4", "Edit142", "ＷＡＶＥファイルの指定",
                                                    "WAVEファイル|*.WAV"},
                                         BrowseCase{"BitBtn3", "Edit1", "起動するプログラムファイルの指定",
                                                    "プログラムファイル|*.exe;*.com;*"}));

// The real file-open dialog offers each extension in both cases.
TEST(QtDialogsOpenFile, FiltersOfferBothCasesAndCancelGivesNothing) {
    // A filter is a label, a bar and patterns separated by semicolons. Each extension is offered
    // as written and then in the other case, so "*.WAV" gives "*.WAV *.wav"; "*" has no case and
    // appears once.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {QStringLiteral("WAVEファイル|*.WAV"), {QStringLiteral("WAVEファイル (*.WAV *.wav)")}},
        {QStringLiteral("プログラムファイル|*.exe;*.com;*"),
         {QStringLiteral("プログラムファイル (*.exe *.EXE *.com *.COM *)")}},
    };
    QtDialogs dialogs;
    for (const auto& [filter, expected] : cases) {
        QStringList seen;
        QString title;
        // Must be queued before openFile, which does not return until the dialog is closed. The
        // callback runs while the dialog is up, records its filters and title, then rejects it.
        // The captured locals are still alive then.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = dialog->nameFilters();
            title = dialog->windowTitle();
            dialog->reject();
        });
        EXPECT_EQ(dialogs.openFile(nullptr, QStringLiteral("題"), filter), std::nullopt);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(title, QStringLiteral("題"));
    }
}

TEST_F(ConfigTest, WindowFrameAndHelpTopics) {
    TForm5& f = make();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("オプション"));
    EXPECT_EQ(f.size(), QSize(427, 211));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    for (QWidget* w : std::initializer_list<QWidget*>{&f, f.Panel1, f.BitBtn1, f.BitBtn2, f.PageControl1,
                                                      f.TabSheet1, f.TabSheet2, f.TabSheet3, f.Panel8})
        EXPECT_EQ(w->property("HelpContext").toInt(), 7) << w->objectName().toStdString();
    for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6"}) {
        auto* b = f.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        // Only pictures actually loaded from the resources count, not ones Qt derives.
        EXPECT_EQ(b->icon().availableSizes(QIcon::Normal), QList<QSize>{QSize(16, 16)}) << name;
        EXPECT_EQ(b->icon().availableSizes(QIcon::Disabled), QList<QSize>{QSize(16, 16)}) << name;
    }
}

// The main window's options button shows the dialog modeless, loading it from the file.
TEST_F(ConfigTest, OptionsButtonOfMainWindowShowsTheDialog) {
    TForm1 main(forms, fs.services);
    forms.Form1 = &main;
    TForm5& f = make();
    // Written after the dialog was created, so the path can reach the field only if showing loads
    // the file again.
    fs.writeIni("[OPTION]\r\nPrg=/bin/tv\r\n");

    QTest::mouseClick(main.BitBtn7, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.isModal());
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("/bin/tv"));

    // The file still says "/bin/tv", so a reload on the second click would undo this text.
    f.Edit1->setText(QStringLiteral("/typed"));
    QTest::mouseClick(main.BitBtn7, Qt::LeftButton);
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("/typed")) << "a showing while visible only raises";
}

} // namespace

namespace {

// Window managers that skip tool windows when they choose the next focus leave no window with
// the keyboard after a dialog: the dialog hands it back itself.
TEST_F(ConfigTest, ClosingHandsTheKeyboardBackToTheWindowItCameFrom) {
    TForm1 main(forms, fs.services);
    forms.Form1 = &main;
    TForm5& f = make();
    main.show();
    // The main window must be active before its button is clicked, so that there is a window for
    // the keyboard to return to.
    QApplication::setActiveWindow(&main);
    main.BitBtn7->click();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.BitBtn2->click();
    // Waits with the event loop running, because a change of active window may arrive some time
    // after the click.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
}

} // namespace
