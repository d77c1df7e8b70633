// The options dialog: advance notice, start in the notification area, sound file, TV viewer.
#include "ui/Config.h"

TForm5::TForm5(Forms& forms, Services& services, QWidget* parent) : QDialog(parent), m_forms(forms), m_services(services) {}
