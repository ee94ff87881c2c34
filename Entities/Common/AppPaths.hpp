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
#include <string>
#include <string_view>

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

// The same folders as plain text, worked out without the file-system library, which `tvx` would
// otherwise load for one path (its start would pay for that library's set-up). AppPaths::of
// takes its folders from here.
struct AppFolderTexts {
  std::string home;
  std::string config;
  std::string data;
  std::string state;
  std::string runtime;

  static AppFolderTexts of(const AppPaths::Environment& environment);
  static AppFolderTexts current();

  // A path as std::filesystem's lexically_normal() writes it, without a trailing separator:
  // repeated separators, "." steps and "name/.." pairs removed, ".." right below the root
  // dropped; "a//b/./c/" is "a/b/c", a relative path that cancels out is ".", and a root
  // alone ("/", "//") stays as written.
  static std::string cleaned(std::string_view path);
};

}  // namespace tarnivox
