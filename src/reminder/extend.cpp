// The snooze dialog: how many minutes (1 to 90) until the reminder comes back.
#include "reminder/extend.h"

TForm7::TForm7(Forms& forms, Services& services, QWidget* parent) : QDialog(parent), m_forms(forms), m_services(services) {}
