// A notification-area icon with a tip, turning mouse actions into events and menus.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class NotifyArea;

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    TTrayIcon(NotifyArea& area, QObject* owner);
    ~TTrayIcon() override;

Q_SIGNALS:
    void OnDblClick(QObject* sender);
};
