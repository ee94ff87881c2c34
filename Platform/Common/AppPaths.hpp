#pragma once
#include <QString>

namespace tarnivox {

// Where Tarnivox keeps its files, after the XDG base-directory rules.
struct AppPaths {
  // "Application Support": $XDG_DATA_HOME, or ~/.local/share.
  static QString supportDirectory();
  // The application's own folder in it ("Tarnivox"): presets, LUTs.
  static QString appSupportDirectory();
  // $XDG_CONFIG_HOME, or ~/.config.
  static QString configDirectory();
  // The settings file: <config>/io.tarnivox.Tarnivox/settings.json.
  static QString settingsFile();
  // $XDG_STATE_HOME, or ~/.local/state: logs.
  static QString stateDirectory();
};

}  // namespace tarnivox
