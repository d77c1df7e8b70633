// The options dialog: advance notice, start in the notification area, sound file, TV viewer.
#pragma once

#include "platform/Services.h"
#include "ui/Forms.h"

#include <QDialog>


class TForm5 : public QDialog {
    Q_OBJECT
public:
    TForm5(Forms& forms, Services& services, QWidget* parent = nullptr);


private:
    Forms& m_forms;
    Services& m_services;
};
