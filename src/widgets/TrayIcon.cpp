// A notification-area icon with a tip, turning mouse actions into events and menus.
#include "widgets/TrayIcon.h"

#include "platform/Cp932.h"
#include "widgets/NotifyArea.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace {

const char* const kErrorText = "タスクトレイにアイコンを登録できません。";

// Module-wide: the identifiers of all components alive, as sorted three-digit texts, so the
// last entry is the largest identifier in use.
QStringList& usedIds() {
    static QStringList ids;
    return ids;
}

QString idText(int id) {
    return QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0'));
}

void addUsedId(const QString& text) {
    QStringList& ids = usedIds();
    const auto it = std::lower_bound(ids.begin(), ids.end(), text);
    if (it == ids.end() || *it != text)
        ids.insert(it, text);
}

void removeUsedId(const QString& text) {
    usedIds().removeOne(text);
}

// CP932 bytes of one character; one the code page cannot hold counts as two.
int cp932Bytes(const QString& character) {
    return Cp932::byteLength(character).value_or(2);
}

} // namespace

TrayIconError::TrayIconError() : std::runtime_error(kErrorText) {}

QString TrayIconError::message() const {
    return QString::fromUtf8(what());
}

TTrayIcon::TTrayIcon(NotifyArea& area, QObject* owner) : QObject(owner), m_area(area) {
    const QStringList& ids = usedIds();
    const int id = ids.isEmpty() ? 1 : ids.last().toInt() + 1;
    if (id > MaxIconId)
        throw TrayIconError();
    m_iconId = id;
    addUsedId(idText(id));

    connect(&m_area, &NotifyArea::mouseMessage, this, &TTrayIcon::onMouseMessage);
    connect(&m_area, &NotifyArea::availabilityChanged, this, &TTrayIcon::onAvailabilityChanged);
}

TTrayIcon::~TTrayIcon() {
    if (m_registered)
        m_area.remove(m_iconId);
    removeUsedId(idText(m_iconId));
}

QStringList TTrayIcon::UsedIconIds() {
    return usedIds();
}

QString TTrayIcon::cutTip(const QString& tip) {
    int bytes = 0;
    qsizetype end = 0;
    while (end < tip.size()) {
        const qsizetype len = (tip.at(end).isHighSurrogate() && end + 1 < tip.size()) ? 2 : 1;
        bytes += cp932Bytes(tip.mid(end, len));
        if (bytes > MaxTipBytes)
            break;
        end += len;
    }
    return tip.left(end);
}

void TTrayIcon::Loaded() {
    if (!m_loading)
        return;
    m_loading = false;
    if (m_visible) {
        if (!addIcon())
            throw TrayIconError();
        m_registered = true;
    }
}

void TTrayIcon::setIcon(const QIcon& icon) {
    if (&icon == &m_icon)
        return;
    if (!icon.isNull()) {
        m_icon = icon;
        m_notifyData.uFlags |= NotifyIconData::NIF_ICON;
    } else {
        m_icon = QIcon();
        m_notifyData.uFlags &= ~NotifyIconData::NIF_ICON;
    }
    UpdateIcon();
}

void TTrayIcon::setTipHelp(const QString& tip) {
    const QString cut = cutTip(tip);
    if (cut == m_tipHelp)
        return;
    m_tipHelp = cut;
    UpdateIcon();
}

void TTrayIcon::setVisible(bool value) {
    if (value == m_visible)
        return;
    m_visible = value;
    if (m_loading)
        return;
    if (value) {
        if (!addIcon())
            throw TrayIconError();
        m_registered = true;
    } else {
        m_area.remove(m_iconId);
        m_registered = false;
    }
}

void TTrayIcon::fillNotifyData() {
    m_notifyData.uID = m_iconId;
    m_notifyData.hIcon = m_icon;
    m_notifyData.szTip = m_tipHelp;
}

bool TTrayIcon::addIcon() {
    fillNotifyData();
    return m_area.add(m_notifyData.uID, m_notifyData.hIcon, m_notifyData.szTip);
}

void TTrayIcon::UpdateIcon() {
    if (!m_registered)
        return;
    fillNotifyData();
    const bool withIcon = (m_notifyData.uFlags & NotifyIconData::NIF_ICON) != 0;
    if (!m_area.modify(m_notifyData.uID, withIcon ? &m_notifyData.hIcon : nullptr, m_notifyData.szTip))
        throw TrayIconError();
}

// Called for every icon's mouse message; the area is shared, so only ours are taken.
void TTrayIcon::onMouseMessage(int id, int message) {
    if (id == m_iconId)
        TrayMessage(message);
}

// Called when a notification area appears after start-up: an icon that could not be added
// for want of one is added now. A refusal here stays quiet; Registered remains false.
void TTrayIcon::onAvailabilityChanged(bool available) {
    if (available && !m_loading && m_visible && !m_registered)
        m_registered = addIcon();
}

void TTrayIcon::TrayMessage(int message) {
    const QPoint pos = QCursor::pos();
    switch (message) {
    case NotifyArea::MouseMove:
        Q_EMIT OnMouseMove(this, Qt::NoButton, pos.x(), pos.y());
        break;
    case NotifyArea::LButtonDown:
        mouseDown(Qt::LeftButton, m_lbPopupMenu, pos);
        break;
    case NotifyArea::LButtonUp:
        Q_EMIT OnMouseUp(this, Qt::LeftButton, Qt::LeftButton, pos.x(), pos.y());
        break;
    case NotifyArea::LButtonDblClk:
        Q_EMIT OnDblClick(this);
        break;
    case NotifyArea::RButtonDown:
        mouseDown(Qt::RightButton, m_rbPopupMenu, pos);
        break;
    case NotifyArea::RButtonUp:
        Q_EMIT OnMouseUp(this, Qt::RightButton, Qt::RightButton, pos.x(), pos.y());
        break;
    case NotifyArea::MButtonDown:
        Q_EMIT OnMouseDown(this, Qt::MiddleButton, Qt::MiddleButton, pos.x(), pos.y());
        break;
    case NotifyArea::MButtonUp:
        Q_EMIT OnMouseUp(this, Qt::MiddleButton, Qt::MiddleButton, pos.x(), pos.y());
        break;
    default: // right and middle double-clicks, anything else
        break;
    }
}

void TTrayIcon::mouseDown(Qt::MouseButton button, QMenu* menu, const QPoint& pos) {
    if (menu && m_autoPopup)
        popup(menu, pos);
    else
        Q_EMIT OnMouseDown(this, button, button, pos.x(), pos.y());
}

// The menu needs the program in front to close again when the user clicks elsewhere; the
// pending events are handled first so the activation has taken effect.
void TTrayIcon::popup(QMenu* menu, const QPoint& pos) {
    QPointer<QMenu> guard(menu);
    if (auto* ownerWidget = qobject_cast<QWidget*>(parent())) {
        QWidget* window = ownerWidget->window();
        if (window->isVisible())
            window->activateWindow();
    }
    QCoreApplication::processEvents();
    if (guard)
        guard->popup(pos);
}
