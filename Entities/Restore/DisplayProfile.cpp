/*
 * Converts a remembered display configuration to and from JSON, one nested object per member. The
 * member's reader and writer must use the same keys, and the profile's pair delegates the list of
 * members to them through the json helpers.
 */
#include "Entities/Restore/DisplayProfile.hpp"

namespace tarnivox {

Json DisplayProfile::Member::toJson() const {
  Json out{{"identity", identity.toJson()}, {"origin", origin.toJson()}, {"isMain", isMain}, {"modes", json::encode(modes)}};
  json::putOptional(out, "mirrorOf", mirrorOf);
  return out;
}

DisplayProfile::Member DisplayProfile::Member::fromJson(const Json& value) {
  json::requireObject(value, "DisplayProfile.Member");
  // The initialisers are positional, so they must follow the order in which the fields are
  // declared.
  return Member{json::required<DisplayIdentity>(value, "identity"), json::required<Point>(value, "origin"),
                json::required<bool>(value, "isMain"), json::optional<std::int64_t>(value, "mirrorOf"),
                json::required<std::map<std::string, SavedMode>>(value, "modes")};
}

Json DisplayProfile::toJson() const { return Json{{"members", json::encode(members)}}; }

DisplayProfile DisplayProfile::fromJson(const Json& value) {
  json::requireObject(value, "DisplayProfile");
  return DisplayProfile{json::required<std::vector<Member>>(value, "members")};
}

}  // namespace tarnivox
