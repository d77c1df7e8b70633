// The reminder popup: names the programme and its channel, plays the sound, offers watch / snooze / skip.
#pragma once

#include "platform/Services.h"
#include "ui/Forms.h"

#include <QWidget>

class QLabel;
class QTimer;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    TForm2(Forms& forms, Services& services, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QTimer* Timer1 = nullptr;

private:
    Forms& m_forms;
    Services& m_services;
};
