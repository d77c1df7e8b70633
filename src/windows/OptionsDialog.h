// The options dialog: advance notice, desktop notices, start in the notification area, sound
// file, TV viewer.
//
// Created once, hidden; the main window shows it modeless. Every showing from hidden loads
// the controls from the settings file again; only OK writes the options, every close writes
// the position. Closing in any way only hides it.
#pragma once

#include "platform/Services.h"
#include "schedule/Options.h"
#include "widgets/Cp932Edit.h"
#include "widgets/UpDown.h"
#include "widgets/WindowShow.h"
#include "windows/Forms.h"

#include <QByteArray>
#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    TForm5(Forms& forms, Services& services, QWidget* parent = nullptr);

    // Showing from hidden runs FormCreate first and gives the Cancel button the focus.
    void setVisible(bool visible) override;

    // Components, named as they are found by objectName.
    QFrame* Panel1 = nullptr;       // top bar
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Cancel
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QFrame* Panel2 = nullptr; // advance-notice group
    QLabel* Panel3 = nullptr; // its heading
    Cp932Edit* Edit141 = nullptr;
    UpDown* UpDown1 = nullptr;
    QLabel* Label30 = nullptr;
    QFrame* Panel4 = nullptr; // start-up group
    QLabel* Panel5 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox4 = nullptr; // the reminder also as a notice of the desktop
    QFrame* Panel6 = nullptr;       // WAVE group
    QLabel* Panel7 = nullptr;
    QPushButton* BitBtn5 = nullptr; // test play
    QPushButton* BitBtn4 = nullptr; // browse WAVE
    Cp932Edit* Edit142 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QFrame* Panel8 = nullptr; // TV viewer group
    QLabel* Panel9 = nullptr;
    QPushButton* BitBtn6 = nullptr; // test start
    QPushButton* BitBtn3 = nullptr; // browse program
    Cp932Edit* Edit1 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

public Q_SLOTS:
    // Writes the position and every option that has a field here as one replacement of the settings file.
    // Throws SettingsWriteError; nothing is written then.
    void SaveIniFile();
    void BitBtn4Click();
    void BitBtn1Click();
    void BitBtn2Click();
    // Called by every close: OK, Cancel, Esc, the close box, Alt+F4.
    void FormClose();
    // Called on creation and on every showing from hidden.
    void FormCreate();
    // Called on every change of the minutes text: typing, the arrows, loading.
    void Edit141Change();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn6Click();

    // Esc closes like Cancel, through FormClose.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // No button is the default: Enter presses only a focused button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The dialog's field of an option, found by its objectName; nullptr without one.
    Cp932Edit* textField(const Options::Option& option) const;
    QCheckBox* switchField(const Options::Option& option) const;
    void browse(Cp932Edit* field, const QString& title, const QString& filter);

    Forms& m_forms;
    Services& m_services;
    FocusReturn m_focusReturn;
};
