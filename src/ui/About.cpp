// The About box: name, version and contact lines.
#include "ui/About.h"

TAboutBox::TAboutBox(Forms& forms, Services& services, QWidget* parent) : QDialog(parent), m_forms(forms), m_services(services) {}
