// The notice window: one line in the middle of the screen for two seconds.
#pragma once

#include "platform/Services.h"
#include "ui/Forms.h"

#include <QWidget>


class TForm6 : public QWidget {
    Q_OBJECT
public:
    TForm6(Forms& forms, Services& services, QWidget* parent = nullptr);


private:
    Forms& m_forms;
    Services& m_services;
};
