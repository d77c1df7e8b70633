// The snooze dialog: how many minutes (1 to 90) until the reminder comes back.
//
// Run it with exec(): 1 when the user confirmed a number, which ComboBox1's text then holds
// (a whole number from 1 to 90); 2 for "Cancel", the close box or anything else.
#pragma once

#include "platform/Services.h"
#include "widgets/WindowShow.h"
#include "windows/Forms.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TForm7 : public QDialog {
    Q_OBJECT
public:
    TForm7(Forms& forms, Services& services, QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Button1 = nullptr; // O   K
    QPushButton* Button2 = nullptr; // Cancel

    // Every way out but an accepted number gives 2.
    void reject() override;

public Q_SLOTS:
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    // Enter and Esc press no button here.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();

    Forms& m_forms;
    Services& m_services;
    FocusReturn m_focusReturn;
};
