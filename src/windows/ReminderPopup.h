// The reminder popup: names the programme and its channel, plays the sound, offers watch / snooze / skip.
//
// It is one display of the reminder engine's announcements (windows/PopupDisplay), beside the
// desktop's notice:
//     popup->Announce(lines, options);    // visible and in front, saying these lines
// Announce() shows the popup, which plays the sound only when it was hidden (on a visible popup it
// only brings it to the front), and writes both lines. The sound is tied to the hidden-to-shown
// change itself (showEvent), so a plain show() plays it as well. The labels size themselves to
// their text.
//
// Its answers (見　る, 見ない, a confirmed 時間延長) are told as answered(), which takes the notice
// back; when the snooze runs out it says the lines again and tells them as reAlerted(), so the
// notice says them too. A choice made on the notice comes back as choose().
#pragma once

#include "platform/DesktopNotices.h"
#include "platform/Services.h"
#include "reminder/Announcer.h"
#include "schedule/Options.h"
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
    // Shows the popup and has it say these lines (Label1 and Label2); the sound follows that
    // reading of the options, or, without one, a reading taken now.
    void Announce(const Reminder::Lines& lines, const Options::Values& options);
    void Announce(const Reminder::Lines& lines);
    // What the user chose on another display: Watch and Snooze as the buttons, Show brings the
    // popup forward. Nothing once the popup has been answered.
    void choose(DesktopNotices::Action action);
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

Q_SIGNALS:
    // The user answered the reminder: watch, skip, or a snooze confirmed.
    void answered();
    // The snooze ran out and the popup says its lines again, by this reading of the options.
    void reAlerted(const Reminder::Lines& lines, const Options::Values& options);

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
    // Hides the answered popup and gives the keyboard back to where the user was before it.
    void hideAnswered();

    Forms& m_forms;
    Services& m_services;
    FocusReturn m_focusReturn; // the window the user was in as the popup came
    // The options of the Announce() under way, while it shows the popup.
    const Options::Values* m_announcing = nullptr;
};
