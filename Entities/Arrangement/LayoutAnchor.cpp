/*
 * Writes an anchor to JSON and reads it back, using the same name tables both ways so that side
 * and alignment survive the round trip.
 */
#include "Entities/Arrangement/LayoutAnchor.hpp"

namespace tarnivox {

Json LayoutAnchor::toJson() const {
  return Json{{"neighbor", neighbor},
              {"edge", json::enumToString(edgeNames, edge)},
              {"alignment", json::enumToString(alignmentNames, alignment)}};
}

// The object check comes first, before any key is looked up.
LayoutAnchor LayoutAnchor::fromJson(const Json& value) {
  json::requireObject(value, "LayoutAnchor");
  return LayoutAnchor{json::required<std::string>(value, "neighbor"),
                      json::decodeEnum(edgeNames, json::required<Json>(value, "edge")),
                      json::decodeEnum(alignmentNames, json::required<Json>(value, "alignment"))};
}

}  // namespace tarnivox
