// A notification-area icon with a tip, turning mouse actions into events and menus.
//
// Use from the owning window:
//
//     TrayIcon1 = new TTrayIcon(m_services.notify, this);   // may throw TrayIconError
//     TrayIcon1->setIcon(windowIcon());
//     TrayIcon1->setTipHelp(QStringLiteral("Tivoket"));
//     connect(TrayIcon1, &TTrayIcon::OnDblClick, this, &TForm1::TrayIcon1DblClick);
//     TrayIcon1->Loaded();                                  // adds the icon; may throw
//
// Until Loaded() runs the component is "loading": property writes only store their value
// and nothing reaches the notification area. The owner (a QObject parent) destroys the
// component with itself; destruction removes the icon and frees its identifier.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <stdexcept>

class NotifyArea;
class QMenu;

// The one failure of the component: "タスクトレイにアイコンを登録できません。".
class TrayIconError : public std::runtime_error {
public:
    TrayIconError();
    QString message() const;
};

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    // The record sent with every add or modify.
    struct NotifyIconData {
        static constexpr unsigned NIF_MESSAGE = 1;
        static constexpr unsigned NIF_ICON = 2;
        static constexpr unsigned NIF_TIP = 4;
        int cbSize = 88;
        int uID = 0;
        unsigned uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        int uCallbackMessage = 1224; // WM_USER + 200
        QIcon hIcon;
        QString szTip;
    };

    static constexpr int MaxIconId = 999;
    static constexpr int MaxTipBytes = 62;

    // Takes the largest identifier in use plus one; throws TrayIconError past 999.
    TTrayIcon(NotifyArea& area, QObject* owner);
    ~TTrayIcon() override;

    // The after-loading step: adds the icon when Visible is true (throws TrayIconError
    // when the area refuses it). Only the first call acts.
    void Loaded();

    bool AutoPopup() const { return m_autoPopup; }
    void setAutoPopup(bool value) { m_autoPopup = value; }

    const QIcon& Icon() const { return m_icon; }
    // A null icon clears the picture; the area then keeps showing the old one.
    // Throws TrayIconError when a registered icon cannot be modified.
    void setIcon(const QIcon& icon);

    // Menus are not owned; they must outlive the component or be unset first.
    QMenu* LBPopupMenu() const { return m_lbPopupMenu; }
    void setLBPopupMenu(QMenu* menu) { m_lbPopupMenu = menu; }
    QMenu* RBPopupMenu() const { return m_rbPopupMenu; }
    void setRBPopupMenu(QMenu* menu) { m_rbPopupMenu = menu; }

    const QString& TipHelp() const { return m_tipHelp; }
    // Keeps the first 62 CP932 bytes; a double-byte character split by the cut is dropped.
    // Throws TrayIconError when a registered icon cannot be modified.
    void setTipHelp(const QString& tip);

    bool Visible() const { return m_visible; }
    // After loading: true adds the icon (throws TrayIconError on failure), false removes it.
    void setVisible(bool value);

    int IconId() const { return m_iconId; }
    bool Registered() const { return m_registered; }
    bool Loading() const { return m_loading; }
    const NotifyIconData& NotifyData() const { return m_notifyData; }

    // The "%.3d" identifiers of every existing component, sorted.
    static QStringList UsedIconIds();

    // The first 62 CP932 bytes of a text, cut on a character boundary.
    static QString cutTip(const QString& tip);

public Q_SLOTS:
    // Acts on one mouse message of this icon (NotifyArea::MouseMessage values);
    // x and y of the events are the cursor's screen position at this moment.
    void TrayMessage(int message);

Q_SIGNALS:
    void OnDblClick(QObject* sender);
    void OnMouseDown(QObject* sender, Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    void OnMouseMove(QObject* sender, Qt::MouseButtons shift, int x, int y);
    void OnMouseUp(QObject* sender, Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);

private:
    void onMouseMessage(int id, int message);
    void onAvailabilityChanged(bool available);
    void fillNotifyData();
    bool addIcon();
    void UpdateIcon();
    void popup(QMenu* menu, const QPoint& pos);
    void mouseDown(Qt::MouseButton button, QMenu* menu, const QPoint& pos);

    NotifyArea& m_area;
    bool m_autoPopup = true;
    QIcon m_icon;
    QMenu* m_lbPopupMenu = nullptr;
    QMenu* m_rbPopupMenu = nullptr;
    QString m_tipHelp = QStringLiteral("TipHelp");
    bool m_visible = true;
    int m_iconId = 0;
    bool m_registered = false;
    bool m_loading = true;
    NotifyIconData m_notifyData;
};
