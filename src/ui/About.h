// The About box: name, version and contact lines.
#pragma once

#include "platform/Services.h"
#include "ui/Forms.h"

#include <QDialog>


class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(Forms& forms, Services& services, QWidget* parent = nullptr);


private:
    Forms& m_forms;
    Services& m_services;
};
