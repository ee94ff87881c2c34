/*
 * Decodes a scripted light sensor from JSON, accepting a single lux reading or a list. The
 * registry id is not read here and stays 0 in the result.
 */
#include "System/HID/LightSensorDevice.hpp"

namespace tarnivox {

namespace {

std::optional<double> readingOf(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_number()) throw DecodingError("a lux reading is a number or null");
  return value.get<double>();
}

}  // namespace

LightSensorDevice LightSensorDevice::fromJson(const Json& value) {
  json::requireObject(value, "light sensor");
  LightSensorDevice sensor;
  if (const auto usages = json::optional<std::vector<std::vector<std::uint32_t>>>(value, "usages")) {
    // A given list replaces the default pair, so an empty list leaves the sensor with no usages.
    sensor.usages.clear();
    for (const auto& pair : *usages) {
      if (pair.size() != 2) throw DecodingError("a usage is [page, usage]");
      sensor.usages.emplace_back(pair[0], pair[1]);
    }
  }
  if (const auto it = value.find("properties"); it != value.end() && !it->is_null()) {
    json::requireObject(*it, "properties");
    sensor.properties = *it;
  }
  if (const auto it = value.find("lux"); it != value.end()) {
    if (it->is_array()) {
      // Nulls keep their place: [10, null, 20] becomes three entries, the middle one absent.
      for (const auto& reading : *it) sensor.lux.push_back(readingOf(reading));
    } else {
      // A lone null becomes one absent reading.
      sensor.lux.push_back(readingOf(*it));
    }
  }
  return sensor;
}

}  // namespace tarnivox
