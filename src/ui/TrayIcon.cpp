// A notification-area icon with a tip, turning mouse actions into events and menus.
#include "ui/TrayIcon.h"

TTrayIcon::TTrayIcon(NotifyArea&, QObject* owner) : QObject(owner) {}
TTrayIcon::~TTrayIcon() = default;
