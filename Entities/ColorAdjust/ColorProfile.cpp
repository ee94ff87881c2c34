/*
 * Prepares the list of profiles for a picker and finds a device's custom profile. The list is
 * built in stages that depend on their order: merge by file, count the names, add folders to
 * shared names, then sort by the names as shown.
 */
#include "Entities/ColorAdjust/ColorProfile.hpp"

#include "Entities/Common/FileNameOrder.hpp"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>

#include <unicode/unistr.h>

namespace tarnivox {

std::vector<ColorProfile> ColorProfile::pickerItems(const std::vector<ColorProfile>& installed,
                                                    const std::optional<FileURL>& current) {
  // Keyed by the standardized file, so that one file reached by two paths is listed once.
  std::map<FileURL, ColorProfile> byFile;
  // The first of several paths to one file wins; try_emplace leaves an existing entry alone.
  for (const auto& profile : installed) byFile.try_emplace(profile.url.standardized(), profile);
  if (current) {
    const FileURL key = current->standardized();
    const auto existing = byFile.find(key);
    // An installed profile's name is preferred to the bare file name, and is copied before its
    // entry is overwritten below.
    std::string name = existing != byFile.end() ? existing->second.name : current->nameWithoutExtension();
    byFile.insert_or_assign(key, ColorProfile{*current, std::move(name)});
  }

  std::vector<ColorProfile> items;
  items.reserve(byFile.size());
  std::unordered_map<std::string, int> nameCounts;
  for (auto& [key, profile] : byFile) {
    // Counted before the move below empties the name.
    ++nameCounts[profile.name];
    items.push_back(std::move(profile));
  }
  // Needs its own pass, as the counts are complete only now: two entries "Studio" in folders A and
  // B become "Studio (A)" and "Studio (B)".
  for (auto& item : items) {
    if (nameCounts[item.name] > 1)
      item.name += " (" + item.url.deletingLastPathComponent().lastPathComponent() + ")";
  }

  const FileNameOrder order;
  std::stable_sort(items.begin(), items.end(), [&](const ColorProfile& a, const ColorProfile& b) {
    const int byName = order.compare(a.name, b.name);
    if (byName != 0) return byName < 0;
    // Entries whose names compare equal are ordered by path, so their order does not depend on the
    // input.
    return a.url.path() < b.url.path();
  });
  return items;
}

std::optional<FileURL> ColorProfile::custom(const std::map<std::string, FileURL>& profiles,
                                            const std::optional<std::string>& defaultID, const std::string& aliasID) {
  if (defaultID) {
    // A default id without an entry in the map falls through to the alias.
    if (const auto it = profiles.find(*defaultID); it != profiles.end()) return it->second;
  }
  if (const auto it = profiles.find(aliasID); it != profiles.end()) return it->second;
  return std::nullopt;
}

}  // namespace tarnivox
