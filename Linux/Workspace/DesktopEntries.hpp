#pragma once
// The application identity the rules keep for a window: the id of the installed desktop entry
// that matches its WM_CLASS ("org.gnome.Nautilus.desktop", what the rule editor's chooser
// stores), else the WM_CLASS class name itself.
//
// The entries are the ".desktop" files of the "applications" folder of each XDG data folder
// ($XDG_DATA_HOME, then $XDG_DATA_DIRS), subfolders included; an entry's id is its path below
// "applications" with "/" turned into "-". The first folder holding an id wins, and a
// `Hidden=true` entry hides that id. Only entries of type Application count.
//
// A window matches, in this order of preference: an entry whose StartupWMClass is the class name,
// then one whose StartupWMClass is the instance name, then one whose id (without ".desktop") is
// the class name, then the instance name, compared without regard to letter case in the last two.
// Among entries that match equally the one found first wins.
//
// Reading is bounded: at most `maximumEntries` files, each at most `maximumEntryBytes`, at most
// four folders deep. The folders are read at the first look-up, and read again at a look-up
// after `refresh()`; a class's match is kept until then.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Linux/Workspace/WindowClass.hpp"

namespace tarnivox {

class DesktopEntries {
 public:
  static constexpr std::size_t maximumEntries = 20'000;
  static constexpr std::size_t maximumEntryBytes = 256 * 1024;

  // What an entry says about the application's windows.
  struct Entry {
    std::string id;              // "org.gnome.Nautilus.desktop"
    std::string startupWMClass;  // empty when not given
    bool isApplication = false;
    bool hidden = false;
  };

  // `dataFolders` in order of preference; each holds an "applications" folder.
  explicit DesktopEntries(std::vector<std::filesystem::path> dataFolders);
  // The XDG data folders of the environment: $XDG_DATA_HOME (else ~/.local/share), then each of
  // $XDG_DATA_DIRS (else /usr/local/share and /usr/share); relative paths are left out.
  static std::vector<std::filesystem::path> dataFoldersFromEnvironment();

  // The identity of a window of that class.
  std::string identity(const WindowClass& windowClass);
  // The matching entry's id, when one matches.
  std::optional<std::string> matchingEntry(const WindowClass& windowClass);
  // Reads the folders again at the next look-up.
  void refresh() { read_ = false; }

  // The entry's fields from the text of a desktop file (its [Desktop Entry] group).
  static Entry parse(std::string_view text);

 private:
  void read();

  std::vector<std::filesystem::path> dataFolders_;
  std::vector<Entry> entries_;  // in order of preference
  // What each window class seen so far matched, until the folders are read again.
  std::map<std::pair<std::string, std::string>, std::optional<std::string>> matches_;
  bool read_ = false;
};

}  // namespace tarnivox
