#pragma once
// A named set of monitors linked so that brightness or colour changes on one reach the others.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/Uuid.hpp"

namespace tarnivox {

struct DisplayGroup {
  Uuid id = Uuid::random();
  std::string name;
  std::vector<std::string> members;  // hardware keys, in the order added
  bool syncsBrightness = false;
  bool syncsColor = false;

  DisplayGroup() = default;
  // A new group with a fresh id, no members and both links off.
  explicit DisplayGroup(std::string name);
  DisplayGroup(Uuid id, std::string name, std::vector<std::string> members, bool syncsBrightness, bool syncsColor);

  friend bool operator==(const DisplayGroup&, const DisplayGroup&) = default;

  // {"id", "name", "members", "syncsBrightness", "syncsColor"}: all written, all required.
  Json toJson() const;
  static DisplayGroup fromJson(const Json& value);
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::DisplayGroup> {
  std::size_t operator()(const tarnivox::DisplayGroup& group) const noexcept;
};
