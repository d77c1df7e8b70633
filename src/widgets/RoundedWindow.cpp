// The rounded shape and magenta outline of the reminder windows, and their pictures.
#include "widgets/RoundedWindow.h"

#include "widgets/FormLook.h"
#include "widgets/Picture.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

// Outside any namespace, as Q_INIT_RESOURCE requires. The pictures live in a static library,
// so the linker keeps them only when something calls their initialiser.
static void initReminderResources() {
    Q_INIT_RESOURCE(reminder);
}

namespace RoundedWindow {

namespace {
constexpr int kCorner = 100;
constexpr int kFrame = 2;
const QColor kOutline(255, 0, 255);
} // namespace

QRegion roundedRegion(const QSize& size) {
    const int w = size.width();
    const int h = size.height();
    if (w < kCorner || h < kCorner)
        return QRegion(0, 0, w, h, QRegion::Ellipse);
    const int r = kCorner / 2;
    QRegion region(r, 0, w - kCorner, h);
    region += QRegion(0, r, w, h - kCorner);
    region += QRegion(0, 0, kCorner, kCorner, QRegion::Ellipse);
    region += QRegion(w - kCorner, 0, kCorner, kCorner, QRegion::Ellipse);
    region += QRegion(0, h - kCorner, kCorner, kCorner, QRegion::Ellipse);
    region += QRegion(w - kCorner, h - kCorner, kCorner, kCorner, QRegion::Ellipse);
    return region;
}

QRegion outlineOf(const QRegion& shape) {
    // In a convex shape a pixel lies within the band exactly when the pixel 2 further in one
    // of the four directions is outside.
    QRegion inner = shape;
    inner &= shape.translated(kFrame, 0);
    inner &= shape.translated(-kFrame, 0);
    inner &= shape.translated(0, kFrame);
    inner &= shape.translated(0, -kFrame);
    return shape - inner;
}

void applyRounded(QWidget& window) {
    window.setMask(roundedRegion(window.size()));
}

void paintOutline(QWidget& window) {
    const QRegion shape = window.mask();
    if (shape.isEmpty())
        return;
    QPainter painter(&window);
    // A transparent window (on Wayland) has no background of its own: its face is the shape.
    if (window.testAttribute(Qt::WA_TranslucentBackground))
        for (const QRect& rect : shape)
            painter.fillRect(rect, window.palette().color(QPalette::Window));
    for (const QRect& rect : outlineOf(shape))
        painter.fillRect(rect, kOutline);
}

QString picturePath(const QString& name) {
    static const bool loaded = (initReminderResources(), true);
    Q_UNUSED(loaded);
    return QStringLiteral(":/reminder/") + name;
}

void setPictureWhenShown(QLabel* label, const QString& name) {
    ::setPictureWhenShown(label, picturePath(name));
}

void setUpReminderWindow(QWidget& window, const char* objectName, int helpContext) {
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setObjectName(QLatin1String(objectName));
    window.setWindowTitle(QStringLiteral("Tivoket"));
    window.setAttribute(Qt::WA_QuitOnClose, false);
    window.setProperty("HelpContext", helpContext);
    window.setFont(formFont(12));
    setBackground(&window, QColor(255, 255, 0));
    window.setFixedSize(410, 170);
    // A Wayland compositor cuts no window to a shape (the mask only limits where clicks go):
    // drawn on a transparent window, clipped to the mask, the corners come out round anyway.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        window.setAttribute(Qt::WA_TranslucentBackground);
}

namespace {

constexpr const char* RoleProperty = "tivoketAccessibleRole";

// Asked for the interface of every object the first time assistive technology looks at it.
QAccessibleInterface* windowWithRole(const QString&, QObject* object) {
    auto* window = qobject_cast<QWidget*>(object);
    if (!window || !window->isWindow())
        return nullptr;
    const QVariant role = window->property(RoleProperty);
    return role.isValid() ? new QAccessibleWidget(window, static_cast<QAccessible::Role>(role.toInt()))
                          : nullptr;
}

} // namespace

void exposeAs(QWidget& window, QAccessible::Role role, const QString& description) {
    static const bool installed = [] {
        QAccessible::installFactory(&windowWithRole);
        return true;
    }();
    (void)installed;
    window.setProperty(RoleProperty, static_cast<int>(role));
    window.setAccessibleName(QStringLiteral("Tivoket"));
    window.setAccessibleDescription(description);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

} // namespace RoundedWindow
