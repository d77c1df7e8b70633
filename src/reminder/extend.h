// The snooze dialog: how many minutes (1 to 90) until the reminder comes back.
#pragma once

#include "platform/Services.h"
#include "ui/Forms.h"

#include <QDialog>

class QComboBox;

class TForm7 : public QDialog {
    Q_OBJECT
public:
    TForm7(Forms& forms, Services& services, QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr;

private:
    Forms& m_forms;
    Services& m_services;
};
