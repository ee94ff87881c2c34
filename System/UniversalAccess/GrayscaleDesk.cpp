/*
 * Decodes the grayscale filter's starting state; with no members given it is off and can be
 * switched.
 */
#include "System/UniversalAccess/GrayscaleDesk.hpp"

namespace tarnivox {

GrayscaleDesk GrayscaleDesk::fromJson(const Json& value) {
  json::requireObject(value, "grayscale");
  GrayscaleDesk grayscale;
  grayscale.enabled = json::optional<bool>(value, "enabled").value_or(false);
  grayscale.refuses = json::optional<bool>(value, "refuses").value_or(false);
  return grayscale;
}

}  // namespace tarnivox
