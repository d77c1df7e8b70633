// The reminder popup: names the programme and its channel, plays the sound, offers watch / snooze / skip.
//
// How the announcer's find reaches it:
//     m_forms.Form2->Announce(announcement.lines);    // visible and in front, saying these lines
// Announce() shows the popup, which plays the sound only when it was hidden (on a visible popup it
// only brings it to the front), and writes both lines. The sound is tied to the hidden-to-shown
// change itself (showEvent), so a plain show() plays it as well. The labels size themselves to
// their text.
//
// Each Announce() also puts the lines up as a notice of the desktop (option Notify, on unless 0);
// new lines (a later reminder, the re-alert) replace it, and an answer in the popup takes it back. A popup the user never
// answers leaves its notice to the desktop, which keeps it in its history.
#pragma once

#include "platform/DesktopNotices.h"
#include "platform/Services.h"
#include "reminder/Announcer.h"
#include "widgets/WindowShow.h"
#include "windows/Forms.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

class QWindow;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    TForm2(Forms& forms, Services& services, QWidget* parent = nullptr);

    // Makes the popup visible and brings it to the front; FormShow runs when it was hidden.
    void Show();
    // Shows the popup and has it say these lines (Label1 and Label2).
    void Announce(const Reminder::Lines& lines);
    // Shown as a transient of the main window when that is up: kept above it by window managers
    // that stack a program's focused window on top (kwin) and by Wayland compositors.
    void setVisible(bool visible) override;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr; // 見　る
    QPushButton* Button3 = nullptr; // 時間延長
    QPushButton* Button2 = nullptr; // 見ない
    // The re-alert countdown: stopped with interval 0, or running with the snooze length in ms.
    QTimer* Timer1 = nullptr;

    // The lines taken when a snooze is confirmed, restored when its countdown runs out.
    QString SavedCaption1;
    QString SavedCaption2;

public Q_SLOTS:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Called when the snooze countdown runs out.
    void Timer1Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Runs on every change from hidden to shown: the sound, if switched on.
    void FormShow();
    void fitLabels();
    // Called when another window gets the focus: puts the popup back above the program's own
    // windows, where a window manager that raises the focused window put it below.
    void keepAbove(QWindow* focused);
    // Called by Announce(), once the lines are written.
    void postNotice();
    void withdrawNotice();
    // Hides the answered popup and gives the keyboard back to where the user was before it.
    void hideAnswered();
    // Called when the user chooses 見る or 時間延長 on the desktop's notice.
    void noticeAction(DesktopNotices::Action action);

    Forms& m_forms;
    Services& m_services;
    bool m_noticeUp = false;     // a notice is up and not taken back
    QStringList m_noticeLines;   // what it says
    FocusReturn m_focusReturn;   // the window the user was in as the popup came
};
