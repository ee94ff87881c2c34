#pragma once
// An ambient-light sensor on the simulated desk, as the HID event system offers it: its usage
// pairs, its service properties (any JSON values, so that wrong kinds can be tried) and its lux
// readings. Each event copied from the sensor takes the next scripted reading; the last one
// stays. A reading that is absent gives no event.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct LightSensorDevice {
  std::uint64_t registryID = 0;  // unique on the desk
  std::vector<std::pair<std::uint32_t, std::uint32_t>> usages{{0xFF00, 4}};  // (usage page, usage)
  Json properties = Json::object();  // "Built-In", "VendorID", "ProductID", "LocationID", "SerialNumber", "Product"
  std::vector<std::optional<double>> lux;  // readings to come; empty: no event
  std::size_t nextReading = 0;

  friend bool operator==(const LightSensorDevice&, const LightSensorDevice&) = default;

  // {"usages": [[page, usage], …], "properties": {…}, "lux": number | null | [number | null, …]}.
  static LightSensorDevice fromJson(const Json& value);
};

}  // namespace tarnivox
