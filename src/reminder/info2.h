// The watch-method chooser: start the TV viewer, just go, or shut down first.
#pragma once

#include "platform/Services.h"
#include "ui/Forms.h"

#include <QWidget>


class TForm3 : public QWidget {
    Q_OBJECT
public:
    TForm3(Forms& forms, Services& services, QWidget* parent = nullptr);


private:
    Forms& m_forms;
    Services& m_services;
};
