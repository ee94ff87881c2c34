/*
 * Creates display groups, converts them to and from JSON and hashes them. Writing and reading
 * share the same five keys, so a key renamed on one side only makes stored groups unreadable.
 */
#include "Entities/DisplayGroup/DisplayGroup.hpp"

#include <utility>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

// The id is not listed here, so the member's default initializer supplies a random one.
DisplayGroup::DisplayGroup(std::string name_) : name(std::move(name_)) {}

DisplayGroup::DisplayGroup(Uuid id_, std::string name_, std::vector<std::string> members_, bool syncsBrightness_,
                           bool syncsColor_)
    : id(id_),
      name(std::move(name_)),
      members(std::move(members_)),
      syncsBrightness(syncsBrightness_),
      syncsColor(syncsColor_) {}

Json DisplayGroup::toJson() const {
  return Json{{"id", id.toJson()},
              {"name", name},
              {"members", json::encode(members)},
              {"syncsBrightness", syncsBrightness},
              {"syncsColor", syncsColor}};
}

DisplayGroup DisplayGroup::fromJson(const Json& value) {
  json::requireObject(value, "DisplayGroup");
  // No field falls back to a default here, so a new field read the same way would reject groups
  // stored before it existed.
  return DisplayGroup(json::required<Uuid>(value, "id"), json::required<std::string>(value, "name"),
                      json::required<std::vector<std::string>>(value, "members"),
                      json::required<bool>(value, "syncsBrightness"), json::required<bool>(value, "syncsColor"));
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::DisplayGroup>::operator()(const tarnivox::DisplayGroup& group) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, group.id, group.name, group.syncsBrightness, group.syncsColor);
  // Members are hashed in order because equality compares the vectors in order: the same keys
  // added in another order make a different group.
  for (const auto& member : group.members) tarnivox::hashCombineAll(seed, member);
  return seed;
}
