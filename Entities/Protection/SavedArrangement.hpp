#pragma once
// Remembered positions of displays relative to the main display, and which of them are held.

#include <map>
#include <set>
#include <string>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct SavedArrangement {
  // Per hardware key, the origin relative to the main display's origin (main at 0,0). Holds
  // every display that mirrored nothing at capture, protected or not.
  std::map<std::string, Point> origins;
  // The hardware keys whose position is protected ("protected" in JSON).
  std::set<std::string> protectedKeys;

  friend bool operator==(const SavedArrangement&, const SavedArrangement&) = default;

  // {"origins": {key: [x, y]}, "protected": [key…]}, both required.
  Json toJson() const;
  static SavedArrangement fromJson(const Json& value);
};

}  // namespace tarnivox
