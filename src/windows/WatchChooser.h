// The watch-method chooser: start the TV viewer, just go, or shut down first.
//
// The reminder popup opens it with Show(); its buttons close it (it is only hidden).
#pragma once

#include "platform/Services.h"
#include "widgets/WindowShow.h"
#include "windows/Forms.h"

#include <QWidget>

class QLabel;
class QPushButton;

class TForm3 : public QWidget {
    Q_OBJECT
public:
    TForm3(Forms& forms, Services& services, QWidget* parent = nullptr);

    // Makes the chooser visible and brings it to the front; FormShow runs when it was hidden.
    void Show();
    // Where the keyboard goes once the chooser is answered: where the reminder came from.
    void keyboardBackTo(FocusReturn& from);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // 内臓ＴＶチューナーで見る
    QPushButton* Button1 = nullptr; // WindowsはこのままでＴＶを見に行く
    QPushButton* Button2 = nullptr; // シャットダウンしてからＴＶを見に行く

public Q_SLOTS:
    void BitBtn1Click();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Runs on every change from hidden to shown: two or three buttons, as the options say.
    void FormShow();
    void hideAnswered();

    Forms& m_forms;
    Services& m_services;
    bool m_shownBefore = false;
    FocusReturn m_focusReturn;
};
