/*
 * Chooses between the application's tables and the system's, and decodes a ramp from JSON with its
 * limits enforced. current() prefers the written tables, then the system's, then a linear ramp.
 */
#include "System/Gamma/GammaRamp.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace tarnivox {

ChannelTables GammaRamp::current() const { return written ? *written : systemTables(); }

ChannelTables GammaRamp::systemTables() const {
  // Testing red alone is enough for decoded ramps, since fromJson sets all three tables or none.
  if (!system.red.empty()) return system;
  return ChannelTables::linear(static_cast<int>(capacity));
}

GammaRamp GammaRamp::fromJson(const Json& value) {
  json::requireObject(value, "gamma");
  GammaRamp ramp;
  ramp.capacity = json::optional<std::uint32_t>(value, "capacity").value_or(defaultCapacity);
  // Checked before the tables, whose sizes are measured against this capacity.
  if (ramp.capacity > maximumCapacity)
    throw DecodingError("gamma capacity " + std::to_string(ramp.capacity) + " is above " +
                        std::to_string(maximumCapacity));
  ramp.refuses = json::optional<bool>(value, "refuses").value_or(false);
  const auto red = json::optional<std::vector<float>>(value, "red");
  const auto green = json::optional<std::vector<float>>(value, "green");
  const auto blue = json::optional<std::vector<float>>(value, "blue");
  if (!red && !green && !blue) return ramp;
  if (!red || !green || !blue) throw DecodingError("gamma tables come as red, green and blue together");
  for (const auto* table : {&*red, &*green, &*blue}) {
    // A capacity of 0 or 1 therefore rejects any explicit tables.
    if (table->size() < 2 || table->size() > ramp.capacity)
      throw DecodingError("a gamma table needs 2 to capacity entries");
    // The negated range test also rejects NaN, which fails both comparisons.
    for (const float entry : *table)
      if (!(entry >= 0 && entry <= 1)) throw DecodingError("gamma table entries lie in 0...1");
  }
  ramp.system = ChannelTables{*red, *green, *blue};
  return ramp;
}

}  // namespace tarnivox
