// The notification area (system tray): icons by identifier, mouse actions as messages. Its icon is a
// QIcon (Qt Gui), so the interface lives with the widget helpers rather than in platform/.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class NotifyArea : public QObject {
    Q_OBJECT
public:
    // The mouse messages that reach an icon's owner (the values of the Windows messages).
    enum MouseMessage {
        MouseMove = 512,
        LButtonDown = 513,
        LButtonUp = 514,
        LButtonDblClk = 515,
        RButtonDown = 516,
        RButtonUp = 517,
        RButtonDblClk = 518,
        MButtonDown = 519,
        MButtonUp = 520,
        MButtonDblClk = 521,
    };

    using QObject::QObject;
    ~NotifyArea() override = default;

    // false when there is no notification area or the icon could not be added.
    virtual bool add(int id, const QIcon& icon, const QString& tip) = 0;
    // icon null: keep the picture the area shows.
    virtual bool modify(int id, const QIcon* icon, const QString& tip) = 0;
    virtual bool remove(int id) = 0;
    virtual bool isAvailable() const = 0;

Q_SIGNALS:
    void mouseMessage(int id, int message);
    // A notification area appeared (or went away) after start-up.
    void availabilityChanged(bool available);
};
