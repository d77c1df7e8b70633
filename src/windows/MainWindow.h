// The main window: the nine lists in nine tabs, the toolbar with its clock line and the
// notification-area icon. It holds the schedule that the reminder engine checks, and shows what
// it is told: the first check made (the messages of the start wait for it), the end.
#pragma once

#include "platform/Services.h"
#include "schedule/ScheduleList.h"
#include "schedule/ScheduleStore.h"
#include "windows/Forms.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class StringGrid;
class TTrayIcon;
class TickTimes;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    TForm1(Forms& forms, Services& services, QWidget* parent = nullptr);
    ~TForm1() override;

    // The window's and the notification area's picture (32 and 16 pixels).
    static QIcon programIcon();

    // How long start-up waits for a notification area before it says there is none: at
    // login the panel often comes up after the programs.
    static constexpr int TrayWaitMs = 10000;

    Schedule& schedule() { return m_schedule; }
    // The grid of a list; nullptr until the window has been shown once.
    StringGrid* grid(ListNo list) const { return m_grids[list - 1]; }

    // Writes the position and the whole schedule as one replacement of the settings file,
    // after the keys of `first` (another window's, saved with it). Throws SettingsWriteError.
    void SaveIniFile(const SettingsFile::Batch& first = {});

    // Whether the settings file holds what the window holds: the last save succeeded and
    // neither the schedule nor the position has changed since.
    bool fileCurrent() const { return m_fileCurrent; }
    // The program ends (windows/ProgramEnd, which has saved what it had to): the clock line
    // stops, the window goes, and nothing of the window writes or asks anything from now on.
    void closeForGood();
    bool hasEnded() const { return m_ended; }

    // A message for the user from the start (where a cut save's content went): an information
    // box, shown from the loop once the first reminder check has run, so an unattended start
    // still gives the icon and its reminders; the box holds up no later check either.
    void informAtStart(const QString& text);

    // Shows or hides the window; the first show builds its toolbar, clock line and grids.
    void setVisible(bool visible) override;

    // Components, named as they are found by objectName. Those of the window's face (all but
    // the timer and the icon) exist from the window's first show on.
    QFrame* Panel1 = nullptr;
    QFrame* Panel4 = nullptr;
    QLabel* Label39 = nullptr;
    QPushButton* BitBtn1 = nullptr; // sort
    QPushButton* BitBtn7 = nullptr; // options
    QPushButton* BitBtn6 = nullptr; // About
    QPushButton* BitBtn5 = nullptr; // help
    QPushButton* BitBtn2 = nullptr; // hide
    QPushButton* BitBtn3 = nullptr; // exit
    QPushButton* BitBtn8 = nullptr; // from the programme guide
    QTabWidget* PageControl1 = nullptr;
    // The clock line's tick, 1000 ms, running only while the window is shown.
    QTimer* Timer2 = nullptr;
    TTrayIcon* TrayIcon1 = nullptr;

public Q_SLOTS:
    void FormCreate();
    void TrayIcon1DblClick();
    void Timer2Timer();
    void BitBtn2Click();
    void BitBtn3Click();
    void FormShow();
    void BitBtn6Click();
    void BitBtn5Click();
    void StringGrid1Click(StringGrid* sender);
    void BitBtn7Click();
    void BitBtn1Click();
    void BitBtn8Click();
    // Called when the wait for a notification area is over: the icon's last try, then the
    // window and the error when there is still none.
    void trayWaitOver();
    // Called after each reminder check; after the first, the messages of the start come.
    void reminderChecked();

Q_SIGNALS:
    // The exit question was answered yes (from the exit button or a window manager's close).
    void exitChosen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void buildFace();
    void selectTodaysTab();
    void updateClock();
    bool hasTrayIcon() const;
    void updateHideButton();
    void notifyAreaChanged();
    void showStartMessages();

    Forms& m_forms;
    Services& m_services;
    Schedule m_schedule;
    ScheduleStore m_store; // its loads and whole saves, which never write over rows never read
    StringGrid* m_grids[9] = {};
    bool m_ended = false;
    bool m_fileCurrent = false;             // the last save succeeded and nothing changed since
    QString m_trayError;                    // why the icon could not be added at start-up
    QString m_loadError;                    // why the settings file could not be read at start-up
    std::shared_ptr<TickTimes> m_tickTimes; // only when the handlers' run times are asked for
    QTimer* m_trayWait = nullptr;
    std::vector<std::function<void()>> m_startMessages; // the boxes waiting for the first check
    bool m_firstCheckDone = false;
};
