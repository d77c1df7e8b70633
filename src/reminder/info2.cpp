// The watch-method chooser: start the TV viewer, just go, or shut down first.
#include "reminder/info2.h"

TForm3::TForm3(Forms& forms, Services& services, QWidget* parent) : QWidget(parent), m_forms(forms), m_services(services) {}
