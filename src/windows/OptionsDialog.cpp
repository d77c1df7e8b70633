// The options dialog: advance notice, desktop notices, start in the notification area, sound
// file, TV viewer.
#include "windows/OptionsDialog.h"

#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/ShellService.h"
#include "platform/SoundService.h"
#include "schedule/Numbers.h"
#include "schedule/Options.h"
#include "schedule/SettingsFile.h"
#include "widgets/EnterKey.h"
#include "widgets/ErrorDisplay.h"
#include "widgets/FormLook.h"
#include "widgets/InputMethodOff.h"
#include "widgets/Picture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <limits>

// Outside any namespace: the resource initialiser has external linkage.
static void initConfigResources() {
    // Registers the compiled-in pictures under :/config/. When the resources come from a static
    // library nothing else refers to them, so without this call the linker may drop them and the
    // buttons would have no icons.
    Q_INIT_RESOURCE(config);
}

namespace {

constexpr int HelpTopic = 7;
// One range for two users: the arrows of UpDown1 are built with it and Edit141Change() checks
// typed or loaded text against it. The tooltip and the message there spell the limits out in
// words, so a change here needs those texts changed too.
constexpr int MinMinutes = 0;
constexpr int MaxMinutes = 30;

// Builds a button icon from two files, one for the normal and one for the disabled state. For "ok"
// these are :/config/ok.png and :/config/ok-disabled.png, so a new button needs both pictures in
// the resources.
QIcon picture(const QString& name) {
    return pngSizesIcon(
        {{QSize(16, 16), QStringLiteral(":/config/%1.png").arg(name)},
         {QSize(16, 16), QStringLiteral(":/config/%1-disabled.png").arg(name), QIcon::Disabled}});
}

// Like the helpers below, places its widget at fixed pixels relative to the parent, which also
// owns it. No layout is involved: a widget that grows does not push its neighbours aside.
QFrame* groupPanel(QWidget* parent, const char* name, QRect geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(geometry);
    return panel;
}

// The caption serves twice: the constructor also hands the text of Panel3, Panel7 and Panel9 to
// the edit field of the same group as its accessible name, since those fields have no label of
// their own.
QLabel* heading(QWidget* group, const char* name, const QString& caption, QRect geometry, int fontPixels) {
    auto* label = new QLabel(caption, group);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(formFont(fontPixels));
    label->setGeometry(geometry);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                    const QString& pictureName) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setIcon(picture(pictureName));
    b->setIconSize(QSize(16, 16));
    // Not a default button, not even while focused: Enter in a field must not press OK.
    b->setAutoDefault(false);
    return b;
}

// The object name is more than a label here: switchField() finds the box by it, so it must equal
// the field name given in the options table. The text fields depend on their names in the same way
// through textField().
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                    const QString& hint) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(geometry);
    c->setToolTip(hint);
    return c;
}

// The colour is fixed rather than taken from the palette, so the constructor passes the same green
// to keepFixedTextsReadable(). Change both together.
QLabel* greenNote(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(formFont(12));
    setColour(label, QPalette::WindowText, QColor(0, 128, 0));
    label->setGeometry(geometry);
    return label;
}

} // namespace

// Builds the controls first, then connects them, then loads the settings. With CustomizeWindowHint
// the window gets just the listed decorations: title, system menu and close button, but no
// minimise or maximise button.
TForm5::TForm5(Forms& forms, Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_forms(forms), m_services(services) {
    // Has to come before the first button(), whose icon is built from these resources.
    initConfigResources();
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("オプション"));
    setFont(formFont(12));
    // The height is the sum of the two parts stacked below: 41 for the top bar and 170 for the
    // tabs make 211. Moving one of them means adjusting the others.
    setFixedSize(427, 211);
    setProperty("HelpContext", HelpTopic);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 0, 427, 41);
    Panel1->setProperty("HelpContext", HelpTopic);
    BitBtn1 = button(Panel1, "BitBtn1", QStringLiteral("  Ｏ   Ｋ"), {72, 8, 105, 25}, QStringLiteral("ok"));
    BitBtn1->setToolTip(QStringLiteral("オプションデータを更新して窓を閉じます。"));
    BitBtn1->setProperty("HelpContext", HelpTopic);
    BitBtn2 = button(Panel1, "BitBtn2", QStringLiteral("Ｃａｎｃｅｌ"), {248, 8, 105, 25},
                     QStringLiteral("cancel"));
    BitBtn2->setToolTip(QStringLiteral("オプションデータを更新しないで窓を閉じます。"));
    BitBtn2->setProperty("HelpContext", HelpTopic);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 41, 427, 170);
    PageControl1->setProperty("HelpContext", HelpTopic);
    // The sheet is made without a parent because QTabWidget::addTab() takes it over; from then on
    // the tab widget owns it.
    const auto addTab = [this](const char* name, const QString& caption) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(name));
        sheet->setProperty("HelpContext", HelpTopic);
        PageControl1->addTab(sheet, caption);
        return sheet;
    };
    TabSheet1 = addTab("TabSheet1", QStringLiteral("表示"));
    TabSheet2 = addTab("TabSheet2", QStringLiteral("ＷＡＶＥ"));
    TabSheet3 = addTab("TabSheet3", QStringLiteral("ＴＶ再生ソフト"));

    // Display: advance notice and start-up.
    Panel2 = groupPanel(TabSheet1, "Panel2", {24, 16, 169, 105});
    Panel3 = heading(Panel2, "Panel3", QStringLiteral("事前表示"), {16, 16, 137, 25}, 16);
    Edit141 = new Cp932Edit(Panel2);
    Edit141->setObjectName(QStringLiteral("Edit141"));
    Edit141->setGeometry(16, 56, 33, 24);
    Edit141->setFont(formFont(16));
    switchInputMethodOff(Edit141);
    Edit141->setHalfWidthDigits(true);
    Edit141->setToolTip(QStringLiteral("０分前から３０分前まで有効です。"));
    // Set before textChanged is connected further down, so this first text does not run
    // Edit141Change().
    Edit141->setText(QStringLiteral("0"));
    Edit141->setAccessibleName(Panel3->text());
    // Needs Edit141 to exist already. It sits flush against the field: the field starts at 16 and
    // is 33 wide, so the arrows start at 49. Each arrow button takes 12 of the 24 pixels of
    // height.
    UpDown1 = new UpDown(Edit141, MinMinutes, MaxMinutes, Panel2);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setGeometry(49, 56, 15, 24);
    UpDown1->upButton()->setGeometry(0, 0, 15, 12);
    UpDown1->downButton()->setGeometry(0, 12, 15, 12);
    Label30 = new QLabel(QStringLiteral("分前に表示"), Panel2);
    Label30->setObjectName(QStringLiteral("Label30"));
    Label30->setFont(formFont(16));
    Label30->move(72, 61);
    Label30->adjustSize();
    // Below the minutes, in the room the group has left there.
    CheckBox4 = checkBox(Panel2, "CheckBox4", QStringLiteral("デスクトップにも通知"), {16, 84, 145, 17},
                         QStringLiteral("チェックでお知らせをデスクトップの通知にも出します。"));

    Panel4 = groupPanel(TabSheet1, "Panel4", {216, 16, 177, 105});
    Panel5 = heading(Panel4, "Panel5", QStringLiteral("アイコン化"), {35, 16, 107, 25}, 16);
    CheckBox2 = checkBox(Panel4, "CheckBox2", QStringLiteral("起動時アイコン化"), {16, 64, 137, 17},
                         QStringLiteral("チェックで起動してすぐアイコン化します。"));
    // Larger than the dialog's font of 12, so the text may outgrow the 137 pixels given above;
    // fitInPanel() corrects that when the dialog opens.
    CheckBox2->setFont(formFont(16));

    // WAVE: the sound played with a reminder.
    Panel6 = groupPanel(TabSheet2, "Panel6", {8, 8, 401, 129});
    Panel7 = heading(Panel6, "Panel7", QStringLiteral("お知らせ時に鳴らすWAVEファイルの指定"),
                     {88, 16, 233, 25}, 12);
    BitBtn5 = button(Panel6, "BitBtn5", QStringLiteral("試聴"), {208, 48, 75, 20}, QStringLiteral("listen"));
    BitBtn4 =
        button(Panel6, "BitBtn4", QStringLiteral("参照"), {312, 48, 65, 20}, QStringLiteral("browse-wave"));
    BitBtn4->setToolTip(QStringLiteral("ＷＡＶＥファイルの参照"));
    Edit142 = new Cp932Edit(Panel6);
    Edit142->setObjectName(QStringLiteral("Edit142"));
    Edit142->setGeometry(16, 72, 361, 20);
    switchInputMethodOff(Edit142);
    Edit142->setAccessibleName(Panel7->text());
    CheckBox1 = checkBox(Panel6, "CheckBox1", QStringLiteral("鳴らさない"), {304, 104, 81, 17},
                         QStringLiteral("音を鳴らさない時はチェックして下さい。"));

    // TV viewer: the program started from a reminder.
    Panel8 = groupPanel(TabSheet3, "Panel8", {8, 8, 401, 129});
    Panel8->setProperty("HelpContext", HelpTopic);
    Panel9 = heading(Panel8, "Panel9", QStringLiteral("お知らせ時に起動するＴＶ再生ソフト"),
                     {88, 16, 233, 25}, 12);
    BitBtn6 =
        button(Panel8, "BitBtn6", QStringLiteral("起動試験"), {208, 48, 91, 20}, QStringLiteral("start"));
    BitBtn3 = button(Panel8, "BitBtn3", QStringLiteral("参照"), {312, 48, 65, 20},
                     QStringLiteral("browse-program"));
    BitBtn3->setToolTip(QStringLiteral("起動ファイルの参照"));
    Edit1 = new Cp932Edit(Panel8);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 72, 361, 20);
    switchInputMethodOff(Edit1);
    Edit1->setAccessibleName(Panel9->text());
    CheckBox3 = checkBox(Panel8, "CheckBox3", QStringLiteral("起動しない"), {304, 104, 81, 17},
                         QStringLiteral("プログラムを起動しない時はチェックして下さい。"));
    Label1 = greenNote(Panel8, "Label1", QStringLiteral("※ テレビチューナー内臓のマシンをお使いの方は、"),
                       {16, 96, 281, 14});
    Label2 = greenNote(Panel8, "Label2", QStringLiteral("ここに ＴＶ再生ソフト を指定してください。"),
                       {32, 112, 249, 12});
    keepFixedTextsReadable(Panel8, {QColor(0, 128, 0)});

    connect(BitBtn1, &QPushButton::clicked, this, &TForm5::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm5::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm5::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TForm5::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TForm5::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TForm5::BitBtn6Click);
    // Connected before FormCreate() runs below, so minutes loaded from the settings file pass the
    // same range check as typed ones.
    connect(Edit141, &QLineEdit::textChanged, this, &TForm5::Edit141Change);
    enterPressesFocusedButton(*this);
    m_focusReturn.follow(*this);

    // Fills the fields even before the first showing, so they hold the stored options from the
    // start rather than blanks.
    FormCreate();
}

namespace {

// A check box whose text must be seen whole in its panel whatever the font and the style's
// indicator: as wide as it asks, moved left as far as the panel's margin allows, and in a
// smaller size of its font where even the panel's width is too little.
void fitInPanel(QCheckBox* box) {
    const QWidget* panel = box->parentWidget();
    constexpr int Margin = 4;
    // For CheckBox2 in the 177 pixel wide Panel4 this gives 177 - 8 = 169.
    const int room = panel->width() - 2 * Margin;
    QFont font = box->font();
    // Shrinks one pixel at a time, measuring anew after each step, and stops at 9 pixels even if
    // the text is still too wide.
    while (box->sizeHint().width() > room && font.pixelSize() > 9) {
        font.setPixelSize(font.pixelSize() - 1);
        box->setFont(font);
    }
    const QSize wanted = box->sizeHint();
    // Keeps at least the present width, but not beyond the room. Example for CheckBox2, 137 wide
    // at x 16: if it asks for 165, the width becomes 165 and x becomes min(16, 177 - 4 - 165) = 8,
    // so the right edge ends 4 pixels before the panel's.
    const int width = std::min(std::max(box->width(), wanted.width()), room);
    const int x = std::min(box->x(), panel->width() - Margin - width);
    box->setGeometry(std::max(Margin, x), box->y(), width, std::max(box->height(), wanted.height()));
}

} // namespace

void TForm5::setVisible(bool visible) {
    // Must be worked out before QDialog::setVisible(), after which isVisible() is already true.
    // Showing a dialog that is open counts as no opening, so edits not yet saved are not
    // overwritten by a reload.
    const bool opening = visible && !isVisible();
    if (opening) {
        // Before the window appears, so that it comes up in its stored place with its values
        // already filled in.
        FormCreate();
        fitInPanel(CheckBox2);
    }
    QDialog::setVisible(visible);
    if (opening)
        BitBtn2->setFocus();
}

// Collects everything in one batch and commits once at the end, so an exception from the commit
// cannot leave some options new and others old.
void TForm5::SaveIniFile() {
    const QByteArray section(Options::Section);
    SettingsFile::Batch batch;
    // x() and y() include the window frame, as does move() in FormCreate(). Using geometry() here
    // would shift the window by the size of its frame at each reopening.
    batch.writeInteger(QByteArrayLiteral("ConfigForm"), QByteArrayLiteral("Top"), y());
    batch.writeInteger(QByteArrayLiteral("ConfigForm"), QByteArrayLiteral("Left"), x());
    for (const Options::Option& option : Options::table()) {
        // An option without a field in this dialog is left out of the batch instead of being
        // written with a made-up value.
        if (!option.field)
            continue;
        const QByteArray key(option.key);
        if (option.isSwitch()) {
            const QCheckBox* box = switchField(option);
            // Some switches name a text option in onWhenEmpty. Such a switch is saved as on when
            // its box is ticked or that text is empty: an unticked box beside an empty field is
            // written as true and comes back ticked at the next load.
            const Cp932Edit* text = option.onWhenEmpty ? textField(Options::of(option.onWhenEmpty)) : nullptr;
            if (box)
                batch.writeBool(section, key, box->isChecked() || (text && text->bytes().isEmpty()));
        } else if (const Cp932Edit* text = textField(option)) {
            batch.writeString(section, key, text->bytes());
        }
    }
    m_services.settings.commit(batch);
}

// Only fills the field; the choice reaches the settings file when OK is pressed.
void TForm5::BitBtn4Click() {
    browse(Edit142, QStringLiteral("ＷＡＶＥファイルの指定"), QStringLiteral("WAVEファイル|*.WAV"));
}

// On success the position is written twice, once with the options and once more by FormClose() on
// the way through close().
void TForm5::BitBtn1Click() {
    // A failed save leaves the window open with the error shown.
    if (saveReportingErrors([this] { SaveIniFile(); }))
        close();
}

// Needs no undoing of edits: the next opening loads the fields from the settings file again.
void TForm5::BitBtn2Click() {
    close();
}

// Commits the position alone, which is what lets Cancel remember where the window stood while
// leaving the stored options as they are. A failed write throws; closeEvent() deals with that.
void TForm5::FormClose() {
    SettingsFile::Batch batch;
    batch.writeInteger(QByteArrayLiteral("ConfigForm"), QByteArrayLiteral("Top"), y());
    batch.writeInteger(QByteArrayLiteral("ConfigForm"), QByteArrayLiteral("Left"), x());
    m_services.settings.commit(batch);
}

void TForm5::FormCreate() {
    SettingsFile& ini = m_services.settings;
    const int top = ini.readInteger("ConfigForm", "Top", 40);
    const int left = ini.readInteger("ConfigForm", "Left", 40);
    move(left, top);
    // Read once, so the fields filled below come from the same state of the file.
    const Options::Values options = Options::read(ini);
    for (const Options::Option& option : Options::table()) {
        if (!option.field)
            continue;
        if (option.isSwitch()) {
            // The kind of option decides which pointer to member is taken from the variant;
            // std::get throws if isSwitch() and the stored kind disagree.
            if (QCheckBox* box = switchField(option))
                box->setChecked(options.*std::get<Options::Switch>(option.member));
        } else if (Cp932Edit* text = textField(option)) {
            text->setBytes(options.*std::get<Options::Text>(option.member)); // the minutes: checked as set
        }
    }
    PageControl1->setCurrentIndex(0);
}

// findChild() searches all levels, so it reaches fields inside the panels of the tabs. It also
// checks the type: a name that is missing or belongs to another kind of widget gives nullptr, and
// loading and saving then skip that option without a message.
Cp932Edit* TForm5::textField(const Options::Option& option) const {
    return option.field ? findChild<Cp932Edit*>(QLatin1String(option.field)) : nullptr;
}

QCheckBox* TForm5::switchField(const Options::Option& option) const {
    return option.field ? findChild<QCheckBox*>(QLatin1String(option.field)) : nullptr;
}

void TForm5::Edit141Change() {
    // The fallback 31 lies just outside the range, so text that is not a number takes the same
    // path as a number too large. It must stay above MaxMinutes: with a maximum of 31 or more,
    // such text would be accepted.
    const int minutes = Numbers::toIntDef(Edit141->bytes(), 31);
    if (minutes >= MinMinutes && minutes <= MaxMinutes)
        return;
    // Runs this slot again from within, but 10 is in range and that inner call returns at once, so
    // the message appears once. Example: "45" becomes "10", then the box opens over a field that
    // is already valid.
    Edit141->setText(QStringLiteral("10"));
    m_services.dialogs.plain(this, QStringLiteral("事前表示項目は０分前から３０分前まで指定可能です。"));
}

void TForm5::BitBtn3Click() {
    // Programs on Linux mostly have no extension, so every file is offered beside .exe and .com.
    browse(Edit1, QStringLiteral("起動するプログラムファイルの指定"),
           QStringLiteral("プログラムファイル|*.exe;*.com;*"));
}

// Plays what the field holds now, saved or not, and whatever the state of CheckBox1, so a file can
// be tried before OK.
void TForm5::BitBtn5Click() {
    const QByteArray wave = Edit142->bytes();
    if (wave.isEmpty()) {
        m_services.dialogs.information(this, QStringLiteral("ＷＡＶＥファイルを指定してください。"));
        return;
    }
    m_services.sound.play(wave);
}

// Like the sound test: starts the program in the field as it stands, without looking at CheckBox3.
void TForm5::BitBtn6Click() {
    const QByteArray program = Edit1->bytes();
    if (program.isEmpty()) {
        m_services.dialogs.information(this, QStringLiteral("起動するプログラムを指定してください。"));
        return;
    }
    m_services.shell.open(program);
}

// QDialog::reject() would hide the window without a close event, and the position would not be
// written.
void TForm5::reject() {
    close();
}

// Does not pass the event to QDialog::closeEvent(), which calls reject() on a visible dialog and
// would lead back into close().
void TForm5::closeEvent(QCloseEvent* event) {
    // The window must stay closable when the settings file cannot be written.
    saveReportingErrors([this] { FormClose(); });
    event->accept();
}

void TForm5::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused button has taken Enter already; a field does not pass it on to OK.
        event->accept();
        return;
    }
    // Esc goes this way: QDialog answers it by calling reject().
    QDialog::keyPressEvent(event);
}

void TForm5::browse(Cp932Edit* field, const QString& title, const QString& filter) {
    // No value means that no file was chosen; the field then keeps its text.
    const std::optional<QString> file = m_services.dialogs.openFile(this, title, filter);
    if (!file)
        return;
    // The settings file stores the field's CP932 bytes, so a path that cannot be encoded is turned
    // down here, while the user can still pick another, and the old text stays.
    if (!Cp932::encode(*file)) {
        m_services.dialogs.information(
            this, QStringLiteral("このファイルのパスには設定ファイルに保存できない文字が含まれています。\n%1")
                      .arg(*file));
        return;
    }
    field->setText(*file);
}
