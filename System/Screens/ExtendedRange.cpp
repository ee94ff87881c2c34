/*
 * Turns a display's "edr" object into a checked pair of headroom values, refusing bad numbers
 * while the desk is decoded.
 */
#include "System/Screens/ExtendedRange.hpp"

#include <cmath>

namespace tarnivox {

ExtendedRange ExtendedRange::fromJson(const Json& value) {
  json::requireObject(value, "edr");
  ExtendedRange range;
  range.current = json::optional<double>(value, "current").value_or(1);
  range.potential = json::optional<double>(value, "potential").value_or(1);
  // The finite test also catches NaN, for which component < 1 is false.
  for (const double component : {range.current, range.potential})
    if (!std::isfinite(component) || component < 1) throw DecodingError("\"edr\" values must be finite and at least 1");
  return range;
}

}  // namespace tarnivox
