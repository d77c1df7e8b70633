// The notice window: one line in the middle of the screen for two seconds.
#include "ui/Mes.h"

TForm6::TForm6(Forms& forms, Services& services, QWidget* parent) : QWidget(parent), m_forms(forms), m_services(services) {}
