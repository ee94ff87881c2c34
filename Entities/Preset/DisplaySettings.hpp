#pragma once
// One display's part of a preset: seven independent settings, each absent (leave the display
// as it is) or present (establish it).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "Entities/Common/Json.hpp"
#include "Entities/Protection/SavedMode.hpp"

namespace tarnivox {

struct DisplaySettings {
  std::optional<SavedMode> mode;
  std::optional<float> brightness;  // 0 to 1
  std::optional<bool> hiDPI;
  std::optional<float> xdrBoost;  // 0 or less: extra brightness off
  std::optional<bool> blackout;
  std::optional<std::int64_t> referenceMode;
  std::optional<bool> studio;

  bool isEmpty() const { return *this == DisplaySettings(); }

  // For every field this value sets, `other`'s value of it (present or not); nothing else.
  DisplaySettings values(const DisplaySettings& other) const;
  // This value's fields where set, `other`'s elsewhere.
  DisplaySettings overlaid(const DisplaySettings& other) const;

  friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;

  // Present fields under their names; absent ones left out, never null.
  Json toJson() const;
  static DisplaySettings fromJson(const Json& value);
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::DisplaySettings> {
  std::size_t operator()(const tarnivox::DisplaySettings& settings) const noexcept;
};
