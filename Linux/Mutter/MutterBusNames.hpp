#pragma once
// The names Mutter's display configuration and GNOME's colour daemon go by on the session bus.

#include <QString>

namespace tarnivox::mutterBus {

inline const QString displayConfigService = QStringLiteral("org.gnome.Mutter.DisplayConfig");
inline const QString displayConfigPath = QStringLiteral("/org/gnome/Mutter/DisplayConfig");
inline const QString displayConfigInterface = QStringLiteral("org.gnome.Mutter.DisplayConfig");
inline const QString colorService = QStringLiteral("org.gnome.SettingsDaemon.Color");
inline const QString colorPath = QStringLiteral("/org/gnome/SettingsDaemon/Color");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace tarnivox::mutterBus
