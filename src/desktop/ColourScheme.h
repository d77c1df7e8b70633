// The desktop's light or dark preference, where Qt's platform theme does not follow it (Qt 6.4
// under GNOME's own dark setting and LXQt's dark themes): read from the settings portal
// (org.freedesktop.portal.Settings, org.freedesktop.appearance color-scheme), else from the
// GTK theme's name or LXQt's theme, and a dark palette like Breeze Dark's where it is dark.
#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

#include <optional>

class QDBusVariant;

class ColourScheme final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Reads the preference now (the portal only when it is already running, with a short
    // wait: the windows take their fixed-colour rules from the palette they are made with)
    // and gives the application the dark palette when it is dark and the palette is light.
    // Later changes of the portal's setting are followed.
    void follow();

    // The portal's value: 1 prefers dark, 2 light, 0 (or anything else) no preference.
    static std::optional<bool> fromPortalValue(uint value);
    // Without an answer from the portal: a GTK_THEME such as "Adwaita:dark" or "Adwaita-dark",
    // and under LXQt (desktop names) the theme named in lxqt.conf's text.
    static std::optional<bool> fromFallback(const QString& gtkTheme, const QString& currentDesktop,
                                            const QString& lxqtConf);
    static QPalette darkPalette();
    static bool isDark(const QPalette& palette);

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void apply(bool dark);

    std::optional<QPalette> m_before; // the palette replaced by the dark one
};
