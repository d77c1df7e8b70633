// The row editor: edits one row of one list through its hand-over fields.
#pragma once

#include "platform/Services.h"
#include "ui/Forms.h"

#include <QByteArray>
#include <QDialog>


class TForm4 : public QDialog {
    Q_OBJECT
public:
    TForm4(Forms& forms, Services& services, QWidget* parent = nullptr);

    int RowNo = 0;
    int ListNo = 0;
    QByteArray ap, hh, mm, ti, ch, da, fr, en;

private:
    Forms& m_forms;
    Services& m_services;
};
