// The main window: builds the toolbar and the nine tabbed grids, loads and saves the schedule,
// and runs the clock line.
#include "windows/MainWindow.h"

#include "Version.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/HelpService.h"
#include "platform/TickTimes.h"
#include "schedule/Options.h"
#include "schedule/ScheduleStore.h"
#include "schedule/SettingsFile.h"
#include "schedule/Sort.h"
#include "widgets/EnterKey.h"
#include "widgets/ErrorDisplay.h"
#include "widgets/FormLook.h"
#include "widgets/NotifyArea.h"
#include "widgets/Picture.h"
#include "widgets/StringGrid.h"
#include "widgets/TrayIcon.h"
#include "widgets/WindowShow.h"
#include "windows/AboutBox.h"
#include "windows/GuideWindow.h"
#include "windows/OptionsDialog.h"
#include "windows/RowEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

constexpr int ClientWidth = 444;
constexpr int ClientHeight = 215;
QPushButton* pictureButton(QWidget* parent, const char* name, int x, const QString& hint) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 8, 25, 25);
    b->setIconSize(QSize(16, 16));
    b->setToolTip(hint);
    b->setAccessibleName(hint); // a picture only: the hint is what a screen reader can say
    b->setProperty("HelpContext", 8);
    return b;
}

// A two-picture strip (normal, greyed) of 16 × 16 pictures side by side.
QIcon stripIcon(const QString& resource) {
    return pngSizesIcon({{QSize(16, 16), resource, QIcon::Normal, QRect(0, 0, 16, 16)},
                         {QSize(16, 16), resource, QIcon::Disabled, QRect(16, 0, 16, 16)}});
}

} // namespace

// The resources live in a static library: without this reference the linker drops them.
static void initShellResources() {
    Q_INIT_RESOURCE(shell);
}

// Every size of the installed icon, so that the window and the notification area find a
// picture drawn at their size, twice that size on a screen scaled by 2 included. One icon
// for the whole program, and a size is decoded only when it is drawn.
QIcon TForm1::programIcon() {
    static const QIcon icon = [] {
        initShellResources();
        QList<SizedPng> pictures;
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            pictures.push_back({QSize(size, size), QStringLiteral(":/shell/tivoket-%1.png").arg(size)});
        return pngSizesIcon(pictures);
    }();
    return icon;
}

TForm1::TForm1(Forms& forms, Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_forms(forms),
      m_services(services), m_store(services.settings) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tivoket Ver" TIVOKET_SHORT_VERSION));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(formFont(12));
    setProperty("HelpContext", 1);
    setWindowIcon(programIcon());

    // The icon first: the notification area embeds it while the rest is built.
    TrayIcon1 = new TTrayIcon(m_services.notify, this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setIcon(windowIcon());
    TrayIcon1->setTipHelp(QStringLiteral("Tivoket"));
    connect(TrayIcon1, &TTrayIcon::OnDblClick, this, &TForm1::TrayIcon1DblClick);
    // After the icon's own connection, so the icon has joined a new area when this runs.
    connect(&m_services.notify, &NotifyArea::availabilityChanged, this, &TForm1::notifyAreaChanged);
    m_trayWait = new QTimer(this);
    m_trayWait->setObjectName(QStringLiteral("trayWait"));
    m_trayWait->setSingleShot(true);
    m_trayWait->setInterval(TrayWaitMs);
    connect(m_trayWait, &QTimer::timeout, this, &TForm1::trayWaitOver);
    try {
        TrayIcon1->Loaded();
    } catch (const TrayIconError& e) {
        m_trayError = e.message();
    }

    // Whether the schedule has changed since the last save, whether its grids are built yet.
    for (ListNo n = FirstList; n <= LastList; ++n) {
        ScheduleList& list = m_schedule.list(n);
        const auto changed = [this] { m_fileCurrent = false; };
        connect(&list, &QAbstractItemModel::dataChanged, this, changed);
        connect(&list, &QAbstractItemModel::layoutChanged, this, changed);
        connect(&list, &QAbstractItemModel::modelReset, this, changed);
    }

    // The clock line ticks each second only while it can be seen.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setTimerType(Qt::PreciseTimer);
    Timer2->setInterval(1000);
    m_tickTimes = TickTimes::fromEnvironment();
    if (m_tickTimes)
        connect(Timer2, &QTimer::timeout, this,
                [this] { m_tickTimes->measure("Timer2Timer", [this] { Timer2Timer(); }); });
    else
        connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    FormCreate();
}

TForm1::~TForm1() = default;

// The toolbar, the clock line and the nine grids, made when the window is first shown: in
// the notification area the program needs none of them (nor the fonts their texts load).
void TForm1::buildFace() {
    if (Panel1)
        return;
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, ClientWidth, 41);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);

    Panel4 = new QFrame(Panel1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setGeometry(16, 8, 169, 25);
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel4->setLineWidth(2);
    // The clock's colours are fixed; in a dark colour scheme its frame gets a face they read on.
    keepFixedTextsReadable(Panel4, {QColor(255, 0, 0), QColor(0, 0, 128), QColor(Qt::black)});

    Label39 = new QLabel(Panel4);
    Label39->setObjectName(QStringLiteral("Label39"));
    // The whole inside of the frame, centred where a 153-pixel label at 8 is: the substitute
    // font is a little wider than the one the layout was made for.
    Label39->setGeometry(2, 6, 165, 14);
    Label39->setAlignment(Qt::AlignCenter);
    Label39->setFont(formFont(12));

    BitBtn1 = pictureButton(Panel1, "BitBtn1", 240, QStringLiteral("番組ソート"));
    BitBtn7 = pictureButton(Panel1, "BitBtn7", 272, QStringLiteral("オプション"));
    BitBtn6 = pictureButton(Panel1, "BitBtn6", 296, QStringLiteral("バージョン情報"));
    BitBtn5 = pictureButton(Panel1, "BitBtn5", 335, QStringLiteral("ヘルプ （[F1]キーでも表示）"));
    BitBtn2 = pictureButton(Panel1, "BitBtn2", 360, QStringLiteral("窓を閉じる"));
    BitBtn3 = pictureButton(Panel1, "BitBtn3", 392, QStringLiteral("終了"));
    BitBtn1->setIcon(stripIcon(QStringLiteral(":/shell/sort.png")));
    BitBtn7->setIcon(stripIcon(QStringLiteral(":/shell/options.png")));
    BitBtn6->setIcon(pngSizesIcon({{QSize(16, 16), QStringLiteral(":/shell/about.png")}}));
    BitBtn5->setIcon(stripIcon(QStringLiteral(":/shell/help.png")));
    BitBtn2->setIcon(stripIcon(QStringLiteral(":/shell/hide.png")));
    BitBtn3->setIcon(stripIcon(QStringLiteral(":/shell/exit.png")));
    // The sort and options pictures are navy: on a dark scheme the buttons get a light face.
    keepPicturesReadable({BitBtn1, BitBtn7, BitBtn6, BitBtn5, BitBtn2, BitBtn3}, QColor(0, 0, 128));
    // The guide's button, in the free place left of the others. Out of the Tab order, which
    // stays as it was; from the keyboard Ctrl+G opens the guide.
    BitBtn8 =
        pictureButton(Panel1, "BitBtn8", 204, QStringLiteral("番組表から追加 （[Ctrl]+[G]キーでも表示）"));
    BitBtn8->setFocusPolicy(Qt::ClickFocus);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this), &QShortcut::activated, this,
            &TForm1::BitBtn8Click);
    BitBtn8->setIcon(stripIcon(QStringLiteral(":/shell/guide.png")));
    keepPicturesReadable({BitBtn8}, QColor(0, 0, 128));
    connect(BitBtn8, &QPushButton::clicked, this, &TForm1::BitBtn8Click);
    acceptGuideDrops(this, m_forms);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 41, ClientWidth, ClientHeight - 41);
    PageControl1->setProperty("HelpContext", 6);
    StringGrid::useNarrowTabs(PageControl1);
    for (ListNo n = FirstList; n <= LastList; ++n) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(n));
        if (n != EverydayList)
            sheet->setProperty("HelpContext", 6);
        PageControl1->addTab(sheet, QString::fromLatin1(tabCaptionOf(n)));

        ScheduleList& list = m_schedule.list(n);
        auto* grid = new StringGrid(sheet);
        grid->setObjectName(QStringLiteral("StringGrid%1").arg(n));
        grid->Tag = static_cast<int>(list.kind());
        grid->setGeometry(0, 0, 436, 147);
        grid->setToolTip(QStringLiteral("クリックして編集"));
        grid->setAccessibleName(QString::fromLatin1(tabCaptionOf(n)));
        grid->setAccessibleDescription(grid->toolTip());
        grid->setList(&list);
        grid->applyLook(list.kind());
        if (n == FirstList)
            grid->setTabMovesBetweenCells(false);
        connect(grid, &StringGrid::Click, this, &TForm1::StringGrid1Click);
        offerGuideForRows(grid, n, m_forms);
        m_grids[n - 1] = grid;
    }

    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TForm1::BitBtn7Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TForm1::BitBtn6Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TForm1::BitBtn5Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);

    enterPressesFocusedButton(*this);
    BitBtn5->setFocus();

    selectTodaysTab();
    updateHideButton();
}

void TForm1::setVisible(bool visible) {
    if (visible)
        buildFace();
    QWidget::setVisible(visible);
}

void TForm1::FormCreate() {
    SettingsFile& settings = m_services.settings;
    const int top = settings.readInteger("MainForm", "Top", 30);
    const int left = settings.readInteger("MainForm", "Left", 30);
    move(left, top);
    const bool startUp = Options::read(settings, &Options::Values::startUp);
    // A file that is there but refused (a FIFO, a device, far too large) leaves the lists
    // empty; saves refuse to write over it, and the user is told once.
    if (!m_store.load(m_schedule))
        m_loadError = SettingsFile::readErrorMessage(settings.path());
    for (ListNo n = FirstList; n <= LastList; ++n)
        m_schedule.list(n).writeHeader();
    selectTodaysTab();
    Timer2Timer();
    updateHideButton();
    if (!startUp)
        show();
    // After the first check, from the running loop: the timers tick under the box.
    if (!m_loadError.isEmpty())
        m_startMessages.push_back([this] { m_services.dialogs.error(this, m_loadError); });
    // No notification area yet: the icon joins one that comes up during the wait. Only
    // then, from the running loop (so the timers tick under the box), the window and the
    // error; without an icon the window is the only way back into the program.
    if (!TrayIcon1->Registered())
        m_trayWait->start();
}

void TForm1::informAtStart(const QString& text) {
    m_startMessages.push_back([this, text] { m_services.dialogs.information(this, text); });
    if (m_firstCheckDone && m_startMessages.size() == 1)
        QTimer::singleShot(0, this, &TForm1::showStartMessages);
}

// One box after the other; each runs the loop while it is open.
void TForm1::showStartMessages() {
    while (!m_startMessages.empty() && !m_ended) {
        const std::function<void()> show = std::move(m_startMessages.front());
        m_startMessages.erase(m_startMessages.begin());
        show();
    }
}

void TForm1::trayWaitOver() {
    if (m_ended || TrayIcon1->Registered())
        return;
    if (m_services.notify.isAvailable() && TrayIcon1->Visible()) {
        // An area the periodic check has not seen yet.
        try {
            TrayIcon1->setVisible(false);
            TrayIcon1->setVisible(true);
        } catch (const TrayIconError& e) {
            m_trayError = e.message();
        }
        updateHideButton();
        if (TrayIcon1->Registered())
            return;
    }
    if (isHidden())
        show();
    if (m_trayError.isEmpty())
        m_trayError = TrayIconError().message();
    m_services.dialogs.error(this, m_trayError);
}

bool TForm1::hasTrayIcon() const {
    return TrayIcon1->Registered() && m_services.notify.isAvailable();
}

void TForm1::updateHideButton() {
    if (BitBtn2)
        BitBtn2->setEnabled(hasTrayIcon());
}

// Called when a notification area appears or goes away after start-up.
void TForm1::notifyAreaChanged() {
    updateHideButton();
    if (!hasTrayIcon() && !m_ended && isHidden())
        show();
}

void TForm1::selectTodaysTab() {
    if (PageControl1)
        PageControl1->setCurrentIndex(weekdayListOf(m_services.clock.now().date()) - 1);
}

void TForm1::SaveIniFile(const SettingsFile::Batch& first) {
    m_fileCurrent = false;
    const bool hadCopy = !m_store.rescueCopy().isEmpty();
    if (m_store.save(pos(), m_schedule, m_services.clock.now(), first) ==
            ScheduleStore::Saved::ToRescueCopy &&
        !hadCopy) {
        // Said once: the later saves of the run replace the same copy.
        const QString message =
            ScheduleStore::rescueMessage(m_services.settings.path(), m_store.rescueCopy());
        std::fprintf(stderr, "tivoket: %s\n", message.toLocal8Bit().constData());
        QTimer::singleShot(0, this, [this, message] {
            if (!m_ended)
                m_services.dialogs.information(this, message);
        });
    }
    m_fileCurrent = true;
}

void TForm1::reminderChecked() {
    if (m_firstCheckDone)
        return;
    m_firstCheckDone = true;
    if (!m_startMessages.empty())
        QTimer::singleShot(0, this, &TForm1::showStartMessages);
}

// Called on a double click on the notification-area icon.
void TForm1::TrayIcon1DblClick() {
    if (isHidden()) {
        clearMinimised(this);
        show(); // FormShow runs from the show event
    }
    // Every other open window comes back with it (the reminder, the snooze dialog, the row
    // editor, the help): minimised, any of them would leave the program out of reach.
    bringBackOpenWindows(this);
}

void TForm1::Timer2Timer() {
    // Only where it can be seen: a hidden window's clock is set afresh when it is shown.
    if (isVisible())
        updateClock();
}

void TForm1::updateClock() {
    if (!Label39)
        return; // not built yet: it is set when the window is shown
    const QDateTime now = m_services.clock.now();
    const QDate date = now.date();
    const QTime time = now.time();
    QColor colour = Qt::black;
    if (date.dayOfWeek() == Qt::Sunday)
        colour = QColor(255, 0, 0);
    else if (date.dayOfWeek() == Qt::Saturday)
        colour = QColor(0, 0, 128);
    if (Label39->palette().color(QPalette::WindowText) != colour)
        setColour(Label39, QPalette::WindowText, colour);

    // The text changes once a minute; setting it only then spares the label its relayout.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    char text[40];
    std::snprintf(text, sizeof text, "%04d / %02d / %02d   %02d : %02d  %s", date.year(), date.month(),
                  date.day(), hour12, time.minute(), time.hour() < 12 ? "AM" : "PM");
    if (Label39->text() != QLatin1String(text))
        Label39->setText(QString::fromLatin1(text));
}

void TForm1::BitBtn2Click() {
    if (!hasTrayIcon())
        return; // hidden with no icon, the program could not be reached again
    hide();
}

void TForm1::BitBtn3Click() {
    // The toolkit's information box, which carries its own caption, with Yes and No.
    const int answer = m_services.dialogs.messageBox(
        this, QStringLiteral("情報"),
        QStringLiteral("　　Tivoketを終了します。\n\n（番組時間のお知らせができなくなります。）"),
        Dialogs::Icon::Information, Dialogs::Buttons::YesNo);
    if (answer == Dialogs::Yes)
        Q_EMIT exitChosen();
}

void TForm1::FormShow() {
    selectTodaysTab();
    raise();
    activateWindow();
}

void TForm1::BitBtn6Click() {
    QWidget* about = m_forms.need<TAboutBox>();
    if (!about)
        return;
    bringToFront(about);
}

void TForm1::BitBtn5Click() {
    m_services.help.showContents();
}

// Called on a click on a data cell of any of the nine grids, and on a keyboard move in one.
void TForm1::StringGrid1Click(StringGrid* sender) {
    ListNo list = 0;
    for (ListNo n = FirstList; n <= LastList; ++n) {
        if (m_grids[n - 1] == sender)
            list = n;
    }
    TForm4* form4 = list == 0 ? nullptr : m_forms.need<TForm4>();
    if (!form4 || form4->isVisible())
        return;
    TForm4& editor = *form4;
    // Modal to this window only: a reminder that comes up during an edit stays usable.
    editor.setWindowModality(Qt::WindowModal);
    editor.winId();
    if (QWindow* handle = editor.windowHandle())
        handle->setTransientParent(windowHandle());
    ScheduleList& rows = m_schedule.list(list);
    const int row = sender->currentRowNo();
    // The fields in column order; the editor's texts of fields this kind has no column for
    // keep what they held.
    const std::vector<Field>& fields = fieldsOf(rows.kind());
    for (size_t column = 0; column < fields.size(); ++column)
        editor.text(fields[column]) = rows.cell(row, static_cast<int>(column));
    editor.RowNo = row;
    editor.ListNo = list;
    clearMinimised(&editor); // hidden while minimised, it would come up minimised
    const int result = editor.execBeforeSave();
    // The end of the program (a signal) ended the editor's loop and has saved already.
    if (m_ended)
        return;
    if (result == 1) {
        for (size_t column = 0; column < fields.size(); ++column)
            rows.setCell(row, static_cast<int>(column), editor.text(fields[column]));
    }
    // The editor's position goes with the rows: one replacement of the file per edit.
    saveReportingErrors([this, &editor] { SaveIniFile(editor.positionBatch()); });
}

void TForm1::BitBtn7Click() {
    QWidget* options = m_forms.need<TForm5>();
    if (!options)
        return;
    bringToFront(options); // loads the stored options when it was hidden
}

void TForm1::BitBtn1Click() {
    const ListNo list = PageControl1->currentIndex() + 1;
    if (!m_services.dialogs.confirm(this, sortQuestion(list)) || m_ended)
        return;
    SortGrid(m_schedule.list(list));
    saveReportingErrors([this] { SaveIniFile(); });
}

void TForm1::BitBtn8Click() {
    if (TForm8* guide = m_forms.need<TForm8>())
        guide->openForFreeRow();
}

void TForm1::closeForGood() {
    m_ended = true;
    Timer2->stop();
    hide();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (m_ended) {
        event->accept();
        return;
    }
    // A window manager may offer a close button (or Alt+F4) that this window does not have of
    // its own: ask the exit question, after this event, rather than end silently.
    event->ignore();
    QTimer::singleShot(0, this, &TForm1::BitBtn3Click);
}

void TForm1::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Timer2->stop(); // also while minimised: nobody sees the clock line
}

void TForm1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (event->pos() != event->oldPos())
        m_fileCurrent = false;
}

void TForm1::showEvent(QShowEvent* event) {
    updateClock();
    if (!m_ended)
        Timer2->start();
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}
