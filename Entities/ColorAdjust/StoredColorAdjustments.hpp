#pragma once
#include <cstddef>
#include <map>
#include <string>

#include "Entities/ColorAdjust/ColorAdjustment.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

// The colour adjustments of all displays as they are stored: one object of records by hardware
// key. Each record is read by itself; one that cannot be read is kept apart as it was and
// written back unchanged, so that a bad record costs only its own display.
struct StoredColorAdjustments {
  // Stored text nested deeper than this is not ours (a record is two levels deep).
  static constexpr std::size_t maxDepth = 8;

  std::map<std::string, ColorAdjustment> adjustments;  // only adjustments that change something
  Json unreadable = Json::object();

  // Anything but an object reads as empty. Records that read as neutral are left out.
  static StoredColorAdjustments fromJson(const Json& value);
  // Every record; a key in both parts is written from `adjustments`.
  Json toJson() const;

  friend bool operator==(const StoredColorAdjustments&, const StoredColorAdjustments&) = default;
};

}  // namespace tarnivox
