#pragma once
// Where Tarnivox keeps its files, after the XDG base-directory rules. The application and `tvx`
// both take their folders from here (tvx links it through control_protocol, so no Qt):
//
//   config   $XDG_CONFIG_HOME/<id>   (~/.config/<id>)        settings, the credential folder
//   data     $XDG_DATA_HOME/<id>     (~/.local/share/<id>)   presets and their backups, LUTs,
//                                                            the built-in desk's folders
//   state    $XDG_STATE_HOME/<id>    (~/.local/state/<id>)   the log file
//   runtime  $XDG_RUNTIME_DIR/<id>, else the data folder      the control socket, the instance
//                                                            lock and socket (a 0700 folder)
//
// <id> is the application identifier. A variable that is unset, empty or not an absolute path
// counts as unset; the home folder is $HOME, or "/" when that is unset or empty. Paths come
// cleaned ("a//b/./c/" is "a/b/c").

#include <filesystem>
#include <functional>

namespace tarnivox {

struct AppPaths {
  // Reads one environment variable: its value, or null when it is not set.
  using Environment = std::function<const char*(const char*)>;

  std::filesystem::path home;
  std::filesystem::path config;
  std::filesystem::path data;
  std::filesystem::path state;
  std::filesystem::path runtime;

  static AppPaths of(const Environment& environment);
  // Of this process's environment as it is at the call.
  static AppPaths current();

  // <config>/settings.json.
  std::filesystem::path settingsFile() const { return config / "settings.json"; }
  // <data>/AppGroup: the folder the application shares with the widgets program (0700).
  std::filesystem::path appGroup() const { return data / "AppGroup"; }
};

}  // namespace tarnivox
