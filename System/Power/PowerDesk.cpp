/*
 * Decodes the desk's power facts from JSON, with false or 0 for absent members.
 */
#include "System/Power/PowerDesk.hpp"

namespace tarnivox {

PowerDesk PowerDesk::fromJson(const Json& value) {
  json::requireObject(value, "power");
  PowerDesk power;
  power.lowPowerMode = json::optional<bool>(value, "lowPowerMode").value_or(false);
  power.thermalState = json::optional<std::int64_t>(value, "thermalState").value_or(0);
  // Only the lower bound is checked: -1 throws, while 7 is kept as it is.
  if (power.thermalState < 0) throw DecodingError("\"thermalState\" must not be negative");
  power.asleep = json::optional<bool>(value, "asleep").value_or(false);
  power.screensAsleep = json::optional<bool>(value, "screensAsleep").value_or(false);
  return power;
}

}  // namespace tarnivox
