#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/FileURL.hpp"
#include "Entities/Common/Hash.hpp"

namespace tarnivox {

// One ICC profile that can be chosen for a display; its URL is its identity in lists.
struct ColorProfile {
  FileURL url;
  std::string name;

  const FileURL& id() const { return url; }

  // What a profile picker shows: the installed profiles without duplicate files, the display's
  // current custom profile always among them under the URL given, names shared by several
  // entries followed by their folder in parentheses, in the system's file-name order.
  static std::vector<ColorProfile> pickerItems(const std::vector<ColorProfile>& installed,
                                               const std::optional<FileURL>& current);
  // A device's custom profile in the platform's map from profile id to URL: the entry under its
  // default profile id, else the one under the alias id.
  static std::optional<FileURL> custom(const std::map<std::string, FileURL>& profiles,
                                       const std::optional<std::string>& defaultID, const std::string& aliasID);

  friend bool operator==(const ColorProfile&, const ColorProfile&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::ColorProfile> {
  std::size_t operator()(const tarnivox::ColorProfile& profile) const noexcept {
    std::size_t seed = 0;
    tarnivox::hashCombineAll(seed, profile.url, profile.name);
    return seed;
  }
};
