/*
 * Matches a window's class to an installed desktop entry. The first look-up makes `read` walk the
 * data folders and fill `entries_` in order of preference; `matchingEntry` then searches that list
 * and remembers the outcome per class and instance pair. `refresh` only clears a flag, so the old
 * entries and matches stay until the next look-up replaces them.
 */
#include "Linux/Workspace/DesktopEntries.hpp"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>

#include "Entities/Common/UnicodeText.hpp"
#include "Entities/Settings/DesktopEntry.hpp"
#include "Entities/Services/Common/RegularFile.hpp"

namespace tarnivox {

namespace {

// Files directly in "applications" have depth 0, so this admits files up to four subfolders down.
constexpr int maximumDepth = 4;
constexpr std::string_view suffix = ".desktop";

// The folder from an environment variable, when it is set and absolute.
std::optional<std::filesystem::path> absoluteFolder(std::string_view value) {
  if (value.empty() || value.front() != '/') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

DesktopEntries::DesktopEntries(std::vector<std::filesystem::path> dataFolders) : dataFolders_(std::move(dataFolders)) {}

std::vector<std::filesystem::path> DesktopEntries::dataFoldersFromEnvironment() {
  std::vector<std::filesystem::path> folders;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (const auto folder = absoluteFolder(dataHome ? dataHome : "")) {
    folders.push_back(*folder);
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    // Used when XDG_DATA_HOME is unset, empty or relative; if HOME isn't absolute either, there is
    // no user folder.
    folders.push_back(std::filesystem::path(home) / ".local" / "share");
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  while (!list.empty()) {
    const auto colon = list.find(':');
    // Relative and empty parts are skipped one by one: "/a:b::/c" gives "/a" and "/c". On the last
    // part `colon` is npos, and `substr` then takes the rest.
    if (const auto folder = absoluteFolder(list.substr(0, colon))) folders.push_back(*folder);
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return folders;
}

DesktopEntries::Entry DesktopEntries::parse(std::string_view text) {
  const auto group = DesktopEntry::mainGroup(text);
  // The views point into `group`, which must therefore stay alive while they are used. A missing
  // key reads as empty, so an entry without Type isn't an application.
  const auto value = [&](std::string_view key) {
    const auto found = group.find(key);
    return found == group.end() ? std::string_view() : std::string_view(found->second);
  };
  Entry entry;
  entry.startupWMClass = windowText(DesktopEntry::unescaped(value("StartupWMClass")));
  entry.isApplication = value("Type") == "Application";
  entry.hidden = value("Hidden") == "true";
  return entry;
}

void DesktopEntries::read() {
  entries_.clear();
  matches_.clear();
  std::set<std::string> seen;
  std::size_t files = 0;
  for (const auto& dataFolder : dataFolders_) {
    const auto applications = dataFolder / "applications";
    std::error_code error;
    // With the error code, a missing folder yields an end iterator instead of an exception, and
    // the loop below doesn't run.
    std::filesystem::recursive_directory_iterator walk(
        applications, std::filesystem::directory_options::skip_permission_denied, error);
    // Within one folder the order is the names' order, so that a tie always goes the same way.
    std::vector<std::pair<std::string, std::filesystem::path>> found;
    for (; !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
      if (walk.depth() >= maximumDepth) walk.disable_recursion_pending();
      const auto& path = walk->path();
      // A file named just ".desktop" has no extension by the path rules and is passed over, so
      // each id is longer than the suffix.
      if (path.extension() != suffix || !walk->is_regular_file(error)) continue;
      // The count runs across all folders. Beyond the limit the walk stops, but what this folder
      // gave so far is still parsed before the outer loop ends.
      if (++files > maximumEntries) break;
      // For example, "kde/viewer.desktop" below "applications" becomes "kde-viewer.desktop".
      auto id = path.lexically_relative(applications).generic_string();
      std::replace(id.begin(), id.end(), '/', '-');
      found.emplace_back(std::move(id), path);
    }
    std::sort(found.begin(), found.end());
    for (auto& [id, path] : found) {
      if (!seen.insert(id).second) continue;
      Entry entry;
      try {
        entry = parse(readRegularFile(QString::fromStdString(path.string()), maximumEntryBytes));
      } catch (const std::exception&) {
        continue;  // unreadable: as if absent, and the id stays free for a later folder
      }
      entry.id = std::move(id);
      // A hidden or non-application entry isn't stored, but its id is already in `seen`, so it
      // still masks the same id in later folders.
      if (entry.isApplication && !entry.hidden) entries_.push_back(std::move(entry));
    }
    if (files > maximumEntries) break;
  }
  read_ = true;
}

std::optional<std::string> DesktopEntries::matchingEntry(const WindowClass& windowClass) {
  // Must come before the look-up in `matches_`, because `read` empties that map and would
  // otherwise leave an outdated match to be returned.
  if (!read_) read();
  const auto stem = [](const Entry& entry) {
    return std::string_view(entry.id).substr(0, entry.id.size() - suffix.size());
  };
  const auto byStartupClass = [&](const std::string& name) -> const Entry* {
    if (name.empty()) return nullptr;
    for (const auto& entry : entries_)
      if (entry.startupWMClass == name) return &entry;
    return nullptr;
  };
  const auto byID = [&](const std::string& name) -> const Entry* {
    if (name.empty()) return nullptr;
    // The first hit wins, and `entries_` is ordered by folder and then by id, so equal matches
    // always resolve the same way.
    for (const auto& entry : entries_)
      if (unicode::equalIgnoringCase(stem(entry), name)) return &entry;
    return nullptr;
  };
  const auto key = std::pair(windowClass.instance, windowClass.className);
  // Failed matches are remembered too, as an empty optional, so an unknown class isn't searched
  // for again.
  if (const auto known = matches_.find(key); known != matches_.end()) return known->second;
  // With class "Viewer", instance "main" and an entry "viewer.desktop" without StartupWMClass,
  // both startup searches fail and the id search on the class name finds it, ignoring case.
  const Entry* entry = byStartupClass(windowClass.className);
  if (!entry) entry = byStartupClass(windowClass.instance);
  if (!entry) entry = byID(windowClass.className);
  if (!entry) entry = byID(windowClass.instance);
  // The id is copied because `entry` points into `entries_`, which the next `read` clears.
  auto match = entry ? std::optional(entry->id) : std::nullopt;
  matches_.emplace(key, match);
  return match;
}

std::string DesktopEntries::identity(const WindowClass& windowClass) {
  if (auto id = matchingEntry(windowClass)) return std::move(*id);
  return windowClass.name();
}

}  // namespace tarnivox
