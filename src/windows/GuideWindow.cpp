// The guide window: the sources, the reading with its progress, the list and search, the pick.
#include "windows/GuideWindow.h"

#include "guide/GuideLoader.h"
#include "guide/GuideModel.h"
#include "platform/Clock.h"
#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "schedule/FieldRules.h"
#include "schedule/Options.h"
#include "schedule/ScheduleList.h"
#include "schedule/SettingsFile.h"
#include "widgets/EnterKey.h"
#include "widgets/ErrorDisplay.h"
#include "widgets/FormLook.h"
#include "widgets/InputMethodOff.h"
#include "widgets/StringGrid.h"
#include "widgets/WindowShow.h"
#include "windows/MainWindow.h"
#include "windows/RowEditor.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The group captions stand out from the programmes.
class CaptionLook final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // The proxy keeps the source's row numbers, so the view's row can be asked of the GuideModel
    // as it is. The cast relies on build() giving this proxy no other kind of source. A row
    // without an entry is a caption; its other roles, the text among them, still come from the
    // model.
    QVariant data(const QModelIndex& index, int role) const override {
        const bool caption = !static_cast<GuideModel*>(sourceModel())->entryAt(index.row());
        if (caption && role == Qt::FontRole) {
            QFont font = formFont(13);
            font.setBold(true);
            return font;
        }
        if (caption && role == Qt::BackgroundRole)
            return QColor(220, 228, 240);
        if (caption && role == Qt::ForegroundRole)
            return QColor(Qt::black);
        return QIdentityProxyModel::data(index, role);
    }
};

// Judged by the name's ending alone, in any letter case; the content is not opened here.
// "GUIDE.XML.GZ" passes, "guide.zip" does not.
bool isGuideFile(const QString& path) {
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".xml")) || lower.endsWith(QLatin1String(".xml.gz")) ||
           lower.endsWith(QLatin1String(".xmltv")) || lower.endsWith(QLatin1String(".gz"));
}

// Gives the path only for exactly one dropped item that is a local file with a guide's name. An
// empty string means refused, and the drag and the drop both ask here, so what is shown as
// acceptable while dragging is also taken on release.
QString droppedGuide(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().front().isLocalFile())
        return {};
    const QString path = mime->urls().front().toLocalFile();
    return isGuideFile(path) ? path : QString();
}

// An event filter that is a child of the window it watches, so it is deleted together with it. It
// keeps a reference to the Forms, which must therefore outlive that window.
class GuideDrop final : public QObject {
public:
    GuideDrop(QWidget* window, Forms& forms) : QObject(window), m_forms(forms) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both kinds.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!droppedGuide(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = droppedGuide(drop->mimeData());
            if (!path.isEmpty()) {
                drop->acceptProposedAction();
                // The guide window may be made at this moment. If that fails, the drop still
                // counts as handled and nothing is opened.
                if (TForm8* guide = m_forms.need<TForm8>())
                    guide->openFile(path);
                return true;
            }
        }
        // Drags and drops that are no guide go on to the window's own handling, as do all other
        // events.
        return QObject::eventFilter(watched, event);
    }

private:
    Forms& m_forms;
};

} // namespace

void acceptGuideDrops(QWidget* window, Forms& forms) {
    // Without this Qt delivers no drag events to the window, and the filter would have nothing to
    // see.
    window->setAcceptDrops(true);
    window->installEventFilter(new GuideDrop(window, forms));
}

void offerGuideForRows(StringGrid* grid, ListNo list, Forms& forms) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid is also the context object, so the connection ends with it. The list number is
    // copied into the handler, but forms is held by reference and has to live as long as the grid.
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid,
                     [grid, list, &forms](const QPoint& at) {
                         // The row is fixed before the menu opens. A click below the last row
                         // gives -1 and the caption row is 0, so the one test below turns both
                         // away.
                         const int row = grid->indexAt(at).row();
                         if (row < 1)
                             return; // the captions
                         QMenu menu(grid);
                         menu.setObjectName(QStringLiteral("GuideMenu"));
                         QAction* add = menu.addAction(QStringLiteral("番組表から追加(&G)..."));
                         // The position of a scroll area's menu request is in viewport
                         // coordinates, hence the mapping through viewport(). exec() gives nullptr
                         // when the menu is dismissed, which never equals the action.
                         if (menu.exec(grid->viewport()->mapToGlobal(at)) == add) {
                             if (TForm8* guide = forms.need<TForm8>())
                                 guide->openForRow(list, row);
                         }
                     });
}

TForm8::TForm8(Forms& forms, Services& services, QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      m_forms(forms), m_services(services), m_loader(new GuideLoader(this)), m_model(new GuideModel(this)) {
    // The widgets must exist before the loader is connected, because its handlers write to them.
    build();
    connect(m_loader, &GuideLoader::progress, this, [this](int permille, const QString& what) {
        // A negative permille means the amount is unknown: the range 0 to 0 makes the bar show
        // activity without a figure. Otherwise 250, for instance, is a quarter of the 1000 steps,
        // and %p shows 25.
        ProgressBar1->setRange(0, permille < 0 ? 0 : 1000);
        if (permille >= 0)
            ProgressBar1->setValue(permille);
        ProgressBar1->setFormat(what + QStringLiteral(" %p%"));
    });
    connect(m_loader, &GuideLoader::finished, this, &TForm8::loadDone);
    enterPressesFocusedButton(*this);
}

TForm8::~TForm8() = default;

void TForm8::build() {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("番組表から追加"));
    setFont(formFont(12));
    setProperty("HelpContext", 6);
    resize(640, 480);
    setSizeGripEnabled(true);

    Label1 = new QLabel(QStringLiteral("番組表(&U):"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("http://… の番組表（XMLTV）のアドレス"));
    Edit1->setAccessibleName(QStringLiteral("番組表のアドレス"));
    switchInputMethodOff(Edit1);
    Label1->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("読み込む(&R)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("ファイルを開く(&F)..."), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 1000);
    Button3 = new QPushButton(QStringLiteral("中止"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Label3 = new QLabel(QStringLiteral("検索(&S):"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setPlaceholderText(QStringLiteral("番組名・チャンネル"));
    Edit2->setClearButtonEnabled(true);
    Edit2->setAccessibleName(QStringLiteral("検索"));
    Label3->setBuddy(Edit2);

    TableView1 = new QTableView(this);
    TableView1->setObjectName(QStringLiteral("TableView1"));
    auto* look = new CaptionLook(this);
    look->setSourceModel(m_model);
    // setModel() also creates the selection model that skipCaption() is connected to further down.
    // Giving the view another model later would leave that connection on the old selection model.
    TableView1->setModel(look);
    TableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableView1->setShowGrid(false);
    TableView1->setWordWrap(false);
    TableView1->setTabKeyNavigation(false);
    TableView1->verticalHeader()->hide();
    TableView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height comes from the dialog's font, so setFont() has to come before this: a font 16
    // pixels high gives rows of 22.
    TableView1->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    TableView1->horizontalHeader()->setStretchLastSection(true);
    TableView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int widths[] = {52, 76, 52, 130};
    for (int c = 0; c < 4; ++c)
        TableView1->setColumnWidth(c, widths[c]);
    TableView1->setAccessibleName(QStringLiteral("番組"));

    Label4 = new QLabel(QStringLiteral("追加先(&L):"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The order matters: Button4Click() casts the current index to GuidePick::Choice, so these
    // items and that enum must be changed together.
    ComboBox1->addItems({QStringLiteral("その曜日のリスト"), QStringLiteral("特別番組のリスト（その日）"),
                         QStringLiteral("毎日のリスト（月～金）")});
    Label4->setBuddy(ComboBox1);
    Button4 = new QPushButton(QStringLiteral("追加(&A)"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button5 = new QPushButton(QStringLiteral("閉じる"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    // Push buttons in a dialog are auto-default unless told otherwise, and one of them would then
    // act as the default for Enter. Here Enter is shared out by keyPressEvent() and the focused
    // button instead.
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* source = new QHBoxLayout;
    source->addWidget(Label1);
    source->addWidget(Edit1, 1);
    source->addWidget(Button1);
    source->addWidget(Button2);
    auto* reading = new QHBoxLayout;
    reading->addWidget(ProgressBar1, 1);
    reading->addWidget(Button3);
    auto* search = new QHBoxLayout;
    search->addWidget(Label3);
    search->addWidget(Edit2, 1);
    auto* pick = new QHBoxLayout;
    pick->addWidget(Label4);
    pick->addWidget(ComboBox1);
    pick->addStretch(1);
    pick->addWidget(Button4);
    pick->addWidget(Button5);
    auto* all = new QVBoxLayout(this);
    all->addLayout(source);
    all->addLayout(reading);
    all->addWidget(Label2);
    all->addLayout(search);
    all->addWidget(TableView1, 1);
    all->addLayout(pick);

    connect(Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm8::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm8::Button4Click);
    // reject() hides the window, so hideEvent() drops the guide; while pickFor() is waiting, it
    // also makes that call return false.
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm8::Button1Click);
    connect(Edit2, &QLineEdit::textChanged, this, &TForm8::Edit2Change);
    connect(TableView1, &QAbstractItemView::activated, this, &TForm8::Button4Click);
    connect(TableView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TForm8::skipCaption);
    Edit2->installEventFilter(this);
    setBusy(false);
}

// Sets where a picked programme goes and fits the bottom line to it. For the row editor both the
// label and the choice are hidden, for a given row the label names that row, and for a free row
// the choice of list is shown. With Target::Row, m_list and m_row must be set beforehand, since
// the label is built from them.
void TForm8::prepare(Target target) {
    m_target = target;
    Label4->setVisible(target != Target::Editor);
    ComboBox1->setVisible(target == Target::FreeRow);
    if (target == Target::Row)
        Label4->setText(QStringLiteral("追加先: %1").arg(FieldRules::editorTitle(m_list, m_row).chopped(3)));
    else
        Label4->setText(QStringLiteral("追加先(&L):"));
}

void TForm8::openForFreeRow() {
    if (m_target == Target::Editor && isVisible())
        return; // it is the row editor's now
    prepare(Target::FreeRow);
    bringToFront(this);
}

void TForm8::openForRow(ListNo list, int row) {
    if (m_target == Target::Editor && isVisible())
        return;
    // Stored ahead of prepare(), which puts this list and row into the label.
    m_list = list;
    m_row = row;
    prepare(Target::Row);
    bringToFront(this);
}

void TForm8::openFile(const QString& path) {
    if (m_target == Target::Editor && isVisible())
        return;
    // A window that is already open keeps its target, so a file dropped while a certain row is
    // being filled still serves that row.
    if (!isVisible())
        prepare(Target::FreeRow);
    // Showing the window runs showEvent() inside bringToFront(). The flag stops it from starting
    // to read the remembered address just before this file, and it is cleared at once so that the
    // next plain showing reads the address again.
    m_fileGiven = true;
    bringToFront(this);
    m_fileGiven = false;
    m_loader->loadFile(path);
    setBusy(true);
    say(QStringLiteral("%1 を読み込んでいます…").arg(path));
}

// Runs the guide as a dialog over the row editor and returns true when a programme was put into
// its boxes. The editor is borrowed: m_editor is set just for the time of exec().
bool TForm8::pickFor(TForm4& editor) {
    // A change of modality has no effect on a window that is showing, so it is hidden first. That
    // also drops the guide, which showEvent() may then read anew from the remembered address.
    if (isVisible())
        hide();
    m_editor = &editor;
    prepare(Target::Editor);
    setWindowModality(Qt::WindowModal);
    // Asking for the id creates the native window; before that windowHandle() can be nullptr and
    // no transient parent could be set. Being modal to its window, the dialog blocks the editor it
    // belongs to.
    winId();
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(editor.windowHandle());
    clearMinimised(this);
    const int result = exec();
    // Undone so that the next opening by one of the other ways is modeless again and not tied to
    // the editor.
    setWindowModality(Qt::NonModal);
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(nullptr);
    m_editor = nullptr;
    m_target = Target::FreeRow;
    return result == QDialog::Accepted;
}

void TForm8::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored.
    // Going on would overwrite an address being typed.
    if (event->spontaneous())
        return;
    // The address last used; a guide from it is read at once unless a file was given.
    const QByteArray stored = Options::read(m_services.settings, &Options::Values::guideUrl);
    // The address is stored as code page 932 bytes. Button1Click() encodes it the same way, so an
    // address that survives the round trip compares equal and is not written again.
    Edit1->setText(Cp932::decodeLossy(stored));
    // The box must be filled before this, as Button1Click() takes the address from it. Nothing is
    // started while a reading runs or programmes are already listed.
    if (!m_fileGiven && !stored.isEmpty() && !m_loader->busy() && m_model->programmeCount() == 0)
        Button1Click();
    Edit2->setFocus();
}

void TForm8::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Minimising arrives here as a spontaneous event and must not throw the guide away.
    if (event->spontaneous())
        return;
    // Nothing of the guide is kept while the window is closed.
    m_loader->cancel();
    // Cleared before the search box, because clearing that box can run Edit2Change(), which then
    // has an empty model to filter. The message goes last, so the label ends up empty whatever the
    // steps before it wrote.
    m_model->clear();
    Edit2->clear();
    say({});
}

void TForm8::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A focused button has taken Enter already; in the search and the list it adds.
        event->accept();
        // Enter in the address box adds nothing: returnPressed has already started the reading
        // there. Accepting the key in any case keeps it from QDialog, while other keys, such as
        // Escape, still reach it.
        if (focusWidget() == Edit2 || focusWidget() == TableView1)
            Button4Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Switches the display only; starting and stopping the reading is the loader's part. The bar
// begins without a figure and gets one from the first progress report that carries a permille.
void TForm8::setBusy(bool busy) {
    ProgressBar1->setVisible(busy);
    Button3->setVisible(busy);
    if (busy) {
        ProgressBar1->setRange(0, 0);
        ProgressBar1->setFormat(QString());
    }
}

void TForm8::say(const QString& text, bool problem) {
    Label2->setText(text);
    // A hidden label takes no room in the layout, so the list gets its height. The normal colour
    // is taken from the dialog's palette, not the label's own, which may still be red from the
    // last problem.
    Label2->setVisible(!text.isEmpty());
    setColour(Label2, QPalette::WindowText,
              problem ? QColor(192, 0, 0) : palette().color(QPalette::WindowText));
}

void TForm8::Button1Click() {
    const QString address = Edit1->text().trimmed();
    if (address.isEmpty()) {
        say(QStringLiteral("番組表のアドレスを入れてください。"), true);
        Edit1->setFocus();
        return;
    }
    // An empty answer means the address can be used. A refused one is neither remembered nor read,
    // and the guide already listed stays.
    const QString problem = GuideLoader::addressProblem(QUrl(address));
    if (!problem.isEmpty()) {
        say(problem, true);
        return;
    }
    // Remembered for the next time; the settings file gets the key only from its first use.
    const QByteArray bytes = Cp932::encodeLossy(address);
    // Written only when it differs from what is stored. The result of the save is not looked at,
    // so the reading goes on even if the address could not be kept.
    if (Options::read(m_services.settings, &Options::Values::guideUrl) != bytes)
        saveReportingErrors([&] {
            m_services.settings.writeString(Options::Section, Options::of(&Options::Values::guideUrl).key,
                                            bytes);
        });
    m_loader->loadUrl(address);
    // loadUrl() may come back with no reading under way. The bar and the message are then left
    // alone, so that a text from loadDone() is not covered by "reading".
    if (m_loader->busy()) {
        setBusy(true);
        say(QStringLiteral("%1 から読み込んでいます…").arg(address));
    }
}

void TForm8::Button2Click() {
    const std::optional<QString> file = m_services.dialogs.openFile(
        this, QStringLiteral("番組表を開く"), QStringLiteral("番組表 (XMLTV)|*.xml;*.xml.gz;*.gz;*.xmltv"));
    // Closing the file dialog without a choice changes nothing. A chosen path is not stored,
    // unlike the address in Button1Click().
    if (!file)
        return;
    m_loader->loadFile(*file);
    setBusy(true);
    say(QStringLiteral("%1 を読み込んでいます…").arg(*file));
}

void TForm8::Button3Click() {
    // The bar and the button are not touched here; loadDone() puts them away when the cancelled
    // result arrives.
    m_loader->cancel();
}

void TForm8::loadDone(const GuideResult& result) {
    setBusy(false);
    // Asked before ok(), so that a reading the user stopped is told in the normal colour and not
    // as an error. What was listed stays here too.
    if (result.cancelled) {
        say(QStringLiteral("読み込みを中止しました。"));
        return;
    }
    if (!result.ok()) {
        say(result.error, true); // what was listed stays listed
        return;
    }
    m_model->setGuide(result.guide, m_services.clock.now().toMSecsSinceEpoch());
    // The new guide has other rows, so the spans and the current row are set again before the
    // message is made.
    markCaptions();
    QString text = QStringLiteral("番組 %1 件（%2 チャンネル）")
                       .arg(m_model->programmeCount())
                       .arg(result.guide.channels.size());
    if (m_model->programmeCount() == 0)
        text = QStringLiteral("この番組表の番組はどれも終わっています。");
    // The note about skipped parts goes on a second line below either text, and its presence turns
    // the whole message red although the guide is in use.
    if (result.guide.skipped())
        text += QStringLiteral("\n") + result.guide.skippedNote();
    say(text, result.guide.skipped() > 0);
}

void TForm8::Edit2Change() {
    m_model->setFilter(Edit2->text());
    // The filter changes which rows are captions, so the joined cells of the previous list no
    // longer fit.
    markCaptions();
}

void TForm8::markCaptions() {
    // Spans belong to row positions in the view and do not follow the entries. They are therefore
    // all removed and then set anew, one across the full width for each caption.
    TableView1->clearSpans();
    for (const int row : m_model->captionRows())
        TableView1->setSpan(row, 0, 1, GuideModel::Columns);
    // The first programme found is the one Enter picks.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->entryAt(row)) {
            // The index must come from the view's own model, the proxy, and not from m_model; the
            // row number is the same in both. With a caption in row 0 and a programme in row 1,
            // row 1 becomes current and the view then scrolls to row 0, so the caption above it
            // stays in sight. If no programme is found, no row is chosen here.
            TableView1->setCurrentIndex(TableView1->model()->index(row, GuideModel::TitleColumn));
            TableView1->scrollTo(TableView1->model()->index(0, 0));
            return;
        }
    }
}

bool TForm8::eventFilter(QObject* watched, QEvent* event) {
    // From the search, the arrow keys go on into the list.
    if (watched == Edit2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            // The key is used up by the change of focus: the current row stays, and the next arrow
            // key moves it.
            TableView1->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A caption row is passed over, in the direction the current row moved.
void TForm8::skipCaption(const QModelIndex& current, const QModelIndex& previous) {
    // Setting the current row below calls this method again; that second call ends here, because
    // it lands on a programme.
    if (!current.isValid() || m_model->entryAt(current.row()))
        return;
    // Say rows 0 and 3 are captions and 1, 2 and 4 programmes. Going down from 2 to 3 steps on to
    // 4, and going up from 4 to 3 steps on to 2. Going up from 1 to 0 would lead to -1, which has
    // no entry, so the choice returns to 1. Two captions in a row also send it back to where it
    // came from.
    const int step = previous.isValid() && previous.row() > current.row() ? -1 : 1;
    int row = current.row() + step;
    if (!m_model->entryAt(row))
        row = previous.isValid() ? previous.row() : current.row() + 1;
    if (m_model->entryAt(row))
        TableView1->setCurrentIndex(TableView1->model()->index(row, current.column()));
}

void TForm8::Button4Click() {
    // With nothing chosen the row is -1, which is treated like a caption: no entry, so the user is
    // asked to pick.
    const GuideEntry* entry = m_model->entryAt(TableView1->currentIndex().row());
    if (!entry) {
        say(QStringLiteral("追加する番組を選んでください。"), true);
        return;
    }
    // For the row editor the programme only fills its boxes; no list is changed and nothing is
    // saved here. accept() ends the exec() in pickFor() and hides the window, which clears the
    // model, so entry must not be used after it.
    if (m_target == Target::Editor) {
        if (!m_editor)
            return;
        const GuidePick::RowTexts texts = GuidePick::rowFor(*entry, m_editor->ListNo);
        std::vector<std::pair<Field, QByteArray>> fill;
        for (const Field f : fieldsOf(kindOf(m_editor->ListNo)))
            fill.emplace_back(f, texts.text(f));
        m_editor->fillBoxes(fill);
        accept();
        return;
    }
    TForm1* main = m_forms.Form1;
    if (!main)
        return;
    ListNo list = m_list;
    int row = m_row;
    if (m_target == Target::FreeRow) {
        list = GuidePick::listFor(static_cast<GuidePick::Choice>(ComboBox1->currentIndex()), *entry);
        // The first empty row of the chosen list takes the programme. In a full list nothing is
        // replaced: the user is told and can choose another list.
        const std::optional<int> free = GuidePick::firstEmptyRow(main->schedule().list(list));
        if (!free) {
            m_services.dialogs.plain(this, GuidePick::fullListMessage(list));
            return;
        }
        row = *free;
    }
    const GuidePick::RowTexts texts = GuidePick::rowFor(*entry, list);
    // Looked up before the editor opens, so a programme already in the list costs no editing. For
    // a given row its own number goes along; otherwise 0, which is no programme row, as they count
    // from 1.
    if (const std::optional<int> same =
            GuidePick::sameRow(main->schedule().list(list), texts, m_target == Target::Row ? row : 0)) {
        m_services.dialogs.plain(this, GuidePick::alreadyListedMessage(list, *same));
        return;
    }
    editRow(list, row, texts);
}

// Opens the row editor filled with the programme, and changes the schedule only if the user
// confirms. The one editor window is shared, so while it is showing elsewhere this call does
// nothing.
void TForm8::editRow(ListNo list, int row, const GuidePick::RowTexts& texts) {
    TForm1* main = m_forms.Form1;
    TForm4* editor = m_forms.need<TForm4>();
    if (!main || !editor || editor->isVisible())
        return;
    editor->setWindowModality(Qt::WindowModal);
    // As in pickFor(), the native window must exist before it can be tied to its parent, here this
    // guide window.
    editor->winId();
    if (QWindow* handle = editor->windowHandle())
        handle->setTransientParent(windowHandle());
    ScheduleList& rows = main->schedule().list(list);
    const std::vector<Field>& fields = fieldsOf(rows.kind());
    for (const Field f : fields)
        editor->text(f) = texts.text(f);
    // The editor needs to know which row it stands for, so both numbers are set before it runs.
    editor->RowNo = row;
    editor->ListNo = list;
    clearMinimised(editor);
    const int result = editor->execBeforeSave();
    // The editor runs its own event loop, in which the program may have been ended. The rows and
    // the settings are then left alone.
    if (main->hasEnded())
        return;
    // Any result but 1 leaves the row as it was; FormClose() still runs, with its errors reported.
    if (result != 1) {
        saveReportingErrors([editor] { editor->FormClose(); });
        return;
    }
    // The texts come from the editor, since the user may have altered what was filled in. A
    // field's place in fieldsOf() is its column number.
    for (size_t column = 0; column < fields.size(); ++column)
        rows.setCell(row, static_cast<int>(column), editor->text(fields[column]));
    // Lists count from 1 and pages from 0, so list 3 brings up page 2, where the new row can be
    // seen.
    if (main->PageControl1)
        main->PageControl1->setCurrentIndex(list - 1);
    // The editor's position goes with the rows: one replacement of the file per edit.
    if (saveReportingErrors([main, editor] { main->SaveIniFile(editor->positionBatch()); }))
        say(QStringLiteral("%1に登録しました。").arg(FieldRules::editorTitle(list, row).chopped(3)));
}
