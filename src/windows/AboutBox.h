// The About box: name, version and contact lines on yellow beside a picture.
//
// Created once, hidden; the main window shows it modeless (show(), raise(), activateWindow()).
// Closing it in any way only hides it.
#pragma once

#include "platform/Services.h"
#include "widgets/WindowShow.h"
#include "windows/Forms.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(Forms& forms, Services& services, QWidget* parent = nullptr);

    void setVisible(bool visible) override;

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Comments = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* OKButton = nullptr;

public Q_SLOTS:
    void OKButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Forms& m_forms;
    Services& m_services;
    bool m_placed = false;
    FocusReturn m_focusReturn;
};
