/*
 * Converts a saved arrangement to JSON and back; both directions have to use the same member
 * names, or a written arrangement could not be read again.
 */
#include "Entities/Protection/SavedArrangement.hpp"

namespace tarnivox {

Json SavedArrangement::toJson() const {
  return Json{{"origins", json::encode(origins)}, {"protected", json::encode(protectedKeys)}};
}

SavedArrangement SavedArrangement::fromJson(const Json& value) {
  json::requireObject(value, "SavedArrangement");
  return SavedArrangement{json::required<std::map<std::string, Point>>(value, "origins"),
                          json::required<std::set<std::string>>(value, "protected")};
}

}  // namespace tarnivox
