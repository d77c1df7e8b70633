// The row editor: edits one row of one list through its hand-over fields.
#include "ui/Inputs.h"

TForm4::TForm4(Forms& forms, Services& services, QWidget* parent) : QDialog(parent), m_forms(forms), m_services(services) {}
