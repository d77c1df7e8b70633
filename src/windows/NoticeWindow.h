// The notice window: one line in the middle of the screen for two seconds.
//
// Created once, hidden. ShowNotice(text) shows the line at once without taking the focus and
// hides it 2000 ms after the latest notice; a notice while one is showing replaces it.
#pragma once

#include "platform/Services.h"
#include "windows/Forms.h"

#include <QWidget>

class QLabel;
class QTimer;

class TForm6 : public QWidget {
    Q_OBJECT
public:
    TForm6(Forms& forms, Services& services, QWidget* parent = nullptr);

    void ShowNotice(const QString& text);

    QLabel* Panel1 = nullptr;
    // Stopped with interval 0 until the first notice, then 2000 ms from the latest notice.
    QTimer* Timer1 = nullptr;

public Q_SLOTS:
    // Called when the notice has stood for its two seconds.
    void Timer1Timer();

private:
    Forms& m_forms;
    Services& m_services;
};
