// The reminder popup: names the programme and its channel, plays the sound, offers watch / snooze / skip.
#include "reminder/info.h"

TForm2::TForm2(Forms& forms, Services& services, QWidget* parent) : QWidget(parent), m_forms(forms), m_services(services) {}
