// The row editor: layout by list kind, the field checks, OK / Cancel / Clear and its position.
#include "windows/RowEditor.h"

#include "platform/Dialogs.h"
#include "schedule/SettingsFile.h"
#include "widgets/EnterKey.h"
#include "widgets/ErrorDisplay.h"
#include "widgets/FormLook.h"
#include "widgets/InputMethodOff.h"
#include "windows/GuideWindow.h"
#include "windows/NoticeWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>

namespace {

// The label is sized once, here, with the font it inherits from its parent at this moment, so the
// dialog's font has to be set before. A text or font set later does not resize it.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->adjustSize();
    label->move(left, top);
    return label;
}

// Makes one editable box of the upper row. The row's height on the form is fixed here, while left
// is a starting place that arrange() replaces for each list kind.
QComboBox* makeBox(QWidget* parent, const char* name, int left, int width, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr); // completion would put text into the box the user never typed
    box->setDuplicatesEnabled(true);
    box->addItems(items);
    box->setFont(formFont(15));
    drawSmallBoxPlainly(box);
    box->setGeometry(left, 88, width, 23);
    // Only half-width text goes here: the input method stays off.
    switchInputMethodOff(box);
    // Adding items to an empty box makes the first one current. Without this reset the box would
    // start out showing "AM" or "00" as if the user had chosen it.
    box->setCurrentIndex(-1);
    return box;
}

// Title and channel share one row, so a caller gives no more than the left edge and the width.
QLineEdit* makeEdit(QWidget* parent, const char* name, int left, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFont(formFont(16));
    edit->setGeometry(left, 136, width, 24);
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left, int width) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 176, width, 25);
    // Neither Enter nor Esc may press OK or Cancel from elsewhere in the dialog.
    button->setAutoDefault(false);
    // With no default button in the dialog, Enter reaches a button just when that button has the
    // focus.
    button->setDefault(false);
    return button;
}

// Both ends are included and nothing is padded: numbers(0, 11) gives the twelve items "0" to "11".
QStringList numbers(int from, int to) {
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QString::number(i);
    return list;
}

} // namespace

// The entries of m_controls must stand in the order of the Field values, because control() uses
// the value as the index. Their box pointers are null here, and build() fills them in and attaches
// the line edits before anything is loaded.
TForm4::TForm4(Forms& forms, Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_forms(forms),
      m_services(services), m_controls{{{Field::ap, nullptr, Cp932Field(FieldRules::byteLimit(Field::ap))},
                                        {Field::hh, nullptr, Cp932Field(FieldRules::byteLimit(Field::hh))},
                                        {Field::mm, nullptr, Cp932Field(FieldRules::byteLimit(Field::mm))},
                                        {Field::ti, nullptr, Cp932Field(FieldRules::byteLimit(Field::ti))},
                                        {Field::ch, nullptr, Cp932Field(FieldRules::byteLimit(Field::ch))},
                                        {Field::da, nullptr, Cp932Field(FieldRules::byteLimit(Field::da))},
                                        {Field::fr, nullptr, Cp932Field(FieldRules::byteLimit(Field::fr))},
                                        {Field::en, nullptr, Cp932Field(FieldRules::byteLimit(Field::en))}}} {
    build();
    FormCreate();
}

void TForm4::build() {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("一件別番組登録"));
    setFixedSize(365, 225);
    setFont(formFont(12));
    setProperty("HelpContext", 6);
    setSizeGripEnabled(false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 365, 225);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(3);
    setBackground(Panel1, QColor(192, 192, 192));
    // The panel's silver is fixed, so its text is fixed to black too; a light text colour from the
    // desktop's scheme would be hard to read on it.
    setColour(Panel1, QPalette::WindowText, Qt::black);

    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(56, 16, 241, 33);
    Panel2->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);

    Label1 = new QLabel(QStringLiteral("日曜日の1行目を編集"), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 6, 225, 19);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(formFont(19));

    Label2 = makeLabel(Panel1, "Label2", QStringLiteral("AM/PM"), 16, 72);
    Label3 = makeLabel(Panel1, "Label3", QStringLiteral("時"), 104, 72);
    Label4 = makeLabel(Panel1, "Label4", QStringLiteral("分"), 160, 72);
    Label7 = makeLabel(Panel1, "Label7", QStringLiteral("日"), 216, 72);
    Label8 = makeLabel(Panel1, "Label8", QStringLiteral("自"), 264, 72);
    Label9 = makeLabel(Panel1, "Label9", QStringLiteral("至"), 320, 72);
    Label5 = makeLabel(Panel1, "Label5", QStringLiteral("番組名"), 16, 120);
    Label6 = makeLabel(Panel1, "Label6", QStringLiteral("チャンネル"), 280, 120);

    Button3 = makeButton(Panel1, "Button3", QStringLiteral("空白にする"), 144, 73);
    // Tab passes this button by, so moving through the fields with the keyboard cannot land on the
    // one that empties them.
    Button3->setFocusPolicy(Qt::ClickFocus);

    // These boxes are children of the dialog, not of Panel1, and lie over it because they are
    // created later. A panel that fills the dialog and was created after them would cover them.
    ComboBox5 = makeBox(this, "ComboBox5", 248, 45, {QStringLiteral("日"), QStringLiteral("月")});
    ComboBox6 = makeBox(this, "ComboBox6", 304, 45, {QStringLiteral("金"), QStringLiteral("土")});
    ComboBox4 = makeBox(this, "ComboBox4", 192, 45, numbers(1, 31));
    ComboBox1 = makeBox(this, "ComboBox1", 16, 49, {QStringLiteral("AM"), QStringLiteral("PM")});
    ComboBox2 = makeBox(this, "ComboBox2", 80, 45, numbers(0, 11));
    // The full and the half hour lead the list; the other five-minute steps follow in order.
    ComboBox3 =
        makeBox(this, "ComboBox3", 136, 45,
                {QStringLiteral("00"), QStringLiteral("30"), QStringLiteral("05"), QStringLiteral("10"),
                 QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("35"),
                 QStringLiteral("40"), QStringLiteral("45"), QStringLiteral("50"), QStringLiteral("55")});

    Edit1 = makeEdit(this, "Edit1", 16, 257);
    Edit1->setToolTip(QStringLiteral("文字数はこの枠一杯が目安です。"));
    Edit2 = makeEdit(this, "Edit2", 280, 57);

    Button1 = makeButton(this, "Button1", QStringLiteral("Ｏ   Ｋ"), 40, 75);
    Button2 = makeButton(this, "Button2", QStringLiteral("Ｃａｎｃｅｌ"), 248, 75);

    // What a screen reader says for each box and field: its label's text.
    const std::pair<QWidget*, QLabel*> labelled[] = {
        {ComboBox1, Label2}, {ComboBox2, Label3}, {ComboBox3, Label4}, {ComboBox4, Label7},
        {ComboBox5, Label8}, {ComboBox6, Label9}, {Edit1, Label5},     {Edit2, Label6}};
    // An editable box contains a line edit of its own, so the box and its line edit both get the
    // name.
    for (const auto& [field, label] : labelled) {
        field->setAccessibleName(label->text());
        if (auto* box = qobject_cast<QComboBox*>(field))
            box->lineEdit()->setAccessibleName(label->text());
    }

    // One order serves all three layouts, as Tab skips hidden boxes. The day boxes come first, as
    // they stand on the left. The pairs must be linked from front to back, each continuing from
    // the one before: ten widgets make nine links.
    QWidget* order[] = {ComboBox5, ComboBox6, ComboBox4, ComboBox1, ComboBox2,
                        ComboBox3, Edit1,     Edit2,     Button1,   Button2};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // From here on a field is reached through control(). Title and channel have no box, so their
    // line edits are attached by hand; the loop below attaches the line edit inside each box.
    // Every field needs its edit attached before setControl() runs, which uses it directly.
    control(Field::ap).box = ComboBox1;
    control(Field::hh).box = ComboBox2;
    control(Field::mm).box = ComboBox3;
    control(Field::da).box = ComboBox4;
    control(Field::fr).box = ComboBox5;
    control(Field::en).box = ComboBox6;
    control(Field::ti).text.attach(Edit1);
    control(Field::ch).text.attach(Edit2);
    for (Control& c : m_controls) {
        if (c.box)
            c.text.attach(c.box->lineEdit());
    }
    for (Field number : {Field::hh, Field::mm, Field::da})
        control(number).text.setHalfWidthDigits(true);

    // textEdited comes from the user's typing and pasting, not from setText(). So loading a row or
    // emptying a box in code does not start the checks, and checkBox() cannot call itself again
    // through the box it clears.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &TForm4::ComboBox1Change);
    connect(ComboBox2->lineEdit(), &QLineEdit::textEdited, this, &TForm4::ComboBox2Change);
    connect(ComboBox3->lineEdit(), &QLineEdit::textEdited, this, &TForm4::ComboBox3Change);
    connect(ComboBox4->lineEdit(), &QLineEdit::textEdited, this, &TForm4::ComboBox4Change);
    connect(ComboBox5->lineEdit(), &QLineEdit::textEdited, this, &TForm4::ComboBox5Change);
    connect(ComboBox6->lineEdit(), &QLineEdit::textEdited, this, &TForm4::ComboBox6Change);
    // Choosing an item sets the box's text in code, which gives no textEdited. This second signal
    // brings the choice to the same check; it is not sent by setCurrentIndex() either.
    connect(ComboBox1, &QComboBox::activated, this, &TForm4::ComboBox1Change);
    connect(ComboBox2, &QComboBox::activated, this, &TForm4::ComboBox2Change);
    connect(ComboBox3, &QComboBox::activated, this, &TForm4::ComboBox3Change);
    connect(ComboBox4, &QComboBox::activated, this, &TForm4::ComboBox4Change);
    connect(ComboBox5, &QComboBox::activated, this, &TForm4::ComboBox5Change);
    connect(ComboBox6, &QComboBox::activated, this, &TForm4::ComboBox6Change);
    // Title and channel are free text: the change is taken over, with no field check that could
    // empty them.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { control(Field::ti).text.take(); });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { control(Field::ch).text.take(); });

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
    // The guide window, over this one: a programme picked there fills the boxes.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this), &QShortcut::activated, this, [this] {
        // When need() gives no guide window, the shortcut does nothing.
        if (TForm8* guide = m_forms.need<TForm8>())
            guide->pickFor(*this);
    });
    enterPressesFocusedButton(*this);
    m_focusReturn.follow(*this);
}

// Goes through setControl(), so the field checks do not run on these texts. Fields that are not in
// the list keep what they show, and the hand-over texts stay as they were until OK.
void TForm4::fillBoxes(const std::vector<std::pair<Field, QByteArray>>& texts) {
    for (const auto& [field, bytes] : texts)
        setControl(control(field), bytes);
}

// The switch has no default, so a compiler can warn when a new Field lacks its case. The last case
// leaves the switch to reach the final return, which gives every path a reference to return.
QByteArray& TForm4::text(Field field) {
    switch (field) {
    case Field::ap:
        return ap;
    case Field::hh:
        return hh;
    case Field::mm:
        return mm;
    case Field::ti:
        return ti;
    case Field::ch:
        return ch;
    case Field::da:
        return da;
    case Field::fr:
        return fr;
    case Field::en:
        break;
    }
    return en;
}

// The value of field is the index itself, so it has to lie within 0 to 7.
TForm4::Control& TForm4::control(Field field) {
    return m_controls[static_cast<size_t>(field)];
}

// Runs once, from the constructor, and not at each showing: an editor that is shown again stays
// where the user left it. Note that move() takes the left edge first.
void TForm4::FormCreate() {
    const int top = m_services.settings.readInteger("inputForm", "Top", 50);
    const int left = m_services.settings.readInteger("inputForm", "Left", 50);
    move(left, top);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Running FormShow() for those would load the stored texts again and lose what the user
// has typed.
void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Relies on the hand-over texts, RowNo and ListNo being set before the dialog is shown, since it
// reads them all here.
void TForm4::FormShow() {
    // The boxes show the stored texts as they are, without the field checks: a value from a
    // hand-edited file stays visible and comes back unchanged unless the user changes it.
    for (Control& c : m_controls)
        setControl(c, text(c.field));
    // Comes before the focus is set, so that the box chosen below is already one that this list
    // kind shows.
    arrange();
    Label1->setText(FieldRules::editorTitle(ListNo, RowNo));
    // The heading line, for a screen reader: the panel is named by it, and the dialog carries
    // it as its description, read as the dialog opens.
    Panel2->setAccessibleName(Label1->text());
    setAccessibleDescription(Label1->text());
    // The leftmost visible box gets the focus: the first day box for the everyday list, the day
    // for the special list, otherwise AM/PM.
    QComboBox* first = ListNo == EverydayList ? ComboBox5 : ListNo == SpecialList ? ComboBox4 : ComboBox1;
    first->setFocus(Qt::OtherFocusReason);
}

// Sets visibility and places afresh from ListNo alone, so the same editor can be shown for one
// list kind after another. Hidden boxes keep their loaded texts; Button1Click() leaves those out.
void TForm4::arrange() {
    const bool special = ListNo == SpecialList;
    const bool everyday = ListNo == EverydayList;
    ComboBox4->setVisible(special);
    Label7->setVisible(special);
    ComboBox5->setVisible(everyday);
    Label8->setVisible(everyday);
    ComboBox6->setVisible(everyday);
    Label9->setVisible(everyday);

    // The first box at 16, each day box 56 further, AM/PM 56 after the last day box, the hour
    // 64 after AM/PM, the minute 56 after the hour. "自", "至" and "AM/PM" stand over their
    // box; "日", "時" and "分" 28 to the right, as a unit after the value.
    auto place = [](QWidget* w, int left) { w->move(left, w->y()); };
    // AM/PM, hour and minute land at 16, 80 and 136 in an ordinary list; at 72, 136 and 192 behind
    // the special list's one day box; and at 128, 192 and 248 behind the everyday list's two. The
    // last case ends at 248 + 45 = 293, within the width of 365.
    int left = 16;
    if (special) {
        place(ComboBox4, left);
        place(Label7, left + 28);
        left += 56;
    }
    if (everyday) {
        place(ComboBox5, left);
        place(Label8, left);
        left += 56;
        place(ComboBox6, left);
        place(Label9, left);
        left += 56;
    }
    place(ComboBox1, left);
    place(Label2, left);
    left += 64;
    place(ComboBox2, left);
    place(Label3, left + 28);
    left += 56;
    place(ComboBox3, left);
    place(Label4, left + 28);
}

// The index is reset first because setCurrentIndex(-1) empties an editable box; after load() it
// would wipe the text just loaded. Without the reset, an item chosen for an earlier row would stay
// current in the list.
void TForm4::setControl(Control& c, const QByteArray& bytes) {
    if (c.box)
        c.box->setCurrentIndex(-1);
    c.text.load(bytes);
    // Shows a text longer than its field from its beginning.
    c.text.edit()->setCursorPosition(0);
}

void TForm4::clearControl(Field field) {
    Control& c = control(field);
    if (c.box)
        c.box->setCurrentIndex(-1);
    c.text.clear();
}

// Runs at each keystroke, so the check also sees unfinished text, such as the "1" on the way to
// "12". A text that fails costs the whole box, not just the last character. take() must come
// first, or the check would judge the text from before the change.
void TForm4::checkBox(Field field) {
    Control& c = control(field);
    c.text.take();
    if (!FieldRules::passes(field, c.text.text()))
        clearControl(field);
}

// Serves both textEdited and activated. It drops their arguments, a text and an index, and has
// checkBox() read the field itself. The box numbers do not follow the order of the fields.
void TForm4::ComboBox4Change() {
    checkBox(Field::da);
}
void TForm4::ComboBox5Change() {
    checkBox(Field::fr);
}
void TForm4::ComboBox6Change() {
    checkBox(Field::en);
}
void TForm4::ComboBox1Change() {
    checkBox(Field::ap);
}
void TForm4::ComboBox2Change() {
    checkBox(Field::hh);
}
void TForm4::ComboBox3Change() {
    checkBox(Field::mm);
}

// All fields are taken over first, so that the test below sees what the boxes show now. The
// hand-over texts are written after the test has passed: a refused row leaves them untouched and
// the editor open for correction.
void TForm4::Button1Click() {
    for (Control& c : m_controls)
        c.text.take();
    // acceptsRow() gets the list kind and a way to ask whether a field is filled, so the rule
    // itself stays in FieldRules.
    const bool taken =
        FieldRules::acceptsRow(ListNo, [this](Field f) { return !control(f).text.text().isEmpty(); });
    if (!taken) {
        m_services.dialogs.plain(this, QStringLiteral("チャンネル項目以外は\n必ず入力して下さい。"));
        return;
    }
    for (Field f : {Field::ap, Field::hh, Field::mm, Field::ti, Field::ch})
        text(f) = control(f).text.bytes();
    // FormShow() loads hidden boxes too, so day fields that do not belong to this list kind are
    // emptied here instead of being handed back. With ListNo 8, da is stored while fr and en
    // become empty; in an ordinary list all three do.
    da = ListNo == SpecialList ? control(Field::da).text.bytes() : QByteArray();
    fr = ListNo == EverydayList ? control(Field::fr).text.bytes() : QByteArray();
    en = ListNo == EverydayList ? control(Field::en).text.bytes() : QByteArray();
    if (TForm6* notice = m_forms.need<TForm6>())
        notice->ShowNotice(QStringLiteral("編集データを登録しました。"));
    done(1);
}

// The hand-over texts are not touched. What was typed stays behind in the boxes and is overwritten
// at the next FormShow().
void TForm4::Button2Click() {
    if (TForm6* notice = m_forms.need<TForm6>())
        notice->ShowNotice(QStringLiteral("編集をキャンセルしました。"));
    done(2);
}

// Empties the boxes that this list kind shows, and no hand-over text: Cancel afterwards still
// leaves the row as it was.
void TForm4::Button3Click() {
    clearControl(Field::ap);
    clearControl(Field::hh);
    clearControl(Field::mm);
    if (ListNo == SpecialList)
        clearControl(Field::da);
    if (ListNo == EverydayList) {
        clearControl(Field::fr);
        clearControl(Field::en);
    }
    clearControl(Field::ti);
    clearControl(Field::ch);
}

// Writes nothing itself. x() and y() include the window frame, as move() does, so the saved
// numbers put the window back in the same place.
SettingsFile::Batch TForm4::positionBatch() const {
    SettingsFile::Batch batch;
    batch.writeInteger(QByteArrayLiteral("InputForm"), QByteArrayLiteral("Top"), y());
    batch.writeInteger(QByteArrayLiteral("InputForm"), QByteArrayLiteral("Left"), x());
    return batch;
}

void TForm4::FormClose() {
    // Both keys in one replacement of the file, so a refused write leaves neither half-done.
    m_services.settings.commit(positionBatch());
}

// The flag has to span the whole of exec(), as done() runs inside it and looks at the flag there.
// Clearing it afterwards lets a later plain exec() save its position again.
int TForm4::execBeforeSave() {
    m_saveFollows = true;
    const int result = exec();
    m_saveFollows = false;
    return result;
}

// OK, Cancel and reject() all end here. The dialog is closed and its result set before the
// position is written, so a failing write can no longer affect either.
void TForm4::done(int r) {
    QDialog::done(r);
    if (!m_saveFollows)
        saveReportingErrors([this] { FormClose(); });
}

// QDialog's own version would end with 0. This gives the same result as Cancel, but without the
// notice.
void TForm4::reject() {
    done(2);
}

// QDialog would close the dialog on Esc. Accepting the key here keeps a stray Esc from throwing
// away the typed row.
void TForm4::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button has taken Enter already; nothing else takes it.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
