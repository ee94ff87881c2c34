#pragma once
// An ambient-light sensor: the Mac's own, or one built into an external display and reachable
// over USB, tied to the display it belongs to by hardware key.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Restore/DisplayIdentity.hpp"

namespace tarnivox {

struct AmbientSensor {
  static constexpr std::string_view builtInID = "built-in";
  // USB vendor id -> the display vendor number used in EDID and hardware keys.
  static const std::map<std::int64_t, std::int64_t> edidVendors;

  std::string id;  // "built-in", or vendor-product-serial, or vendor-product-@location
  bool isBuiltIn = false;
  std::int64_t vendorID = 0;   // USB vendor id, 0 when unknown
  std::int64_t productID = 0;  // USB product id, 0 when unknown
  std::optional<std::string> serial;      // trimmed; absent when missing or blank
  std::optional<std::string> product;     // trimmed; absent when missing or blank
  std::optional<std::string> displayKey;  // hardware key of the display it belongs to, once matched

  AmbientSensor() = default;
  AmbientSensor(bool isBuiltIn, std::int64_t vendorID, std::int64_t productID, const std::optional<std::string>& serial,
                std::int64_t location, const std::optional<std::string>& product);

  // A copy tied to the display it belongs to among `displays` (or to none).
  AmbientSensor matched(const std::vector<DisplayIdentity>& displays) const;
  // The first built-in sensor, else the first sensor.
  static std::optional<AmbientSensor> preferred(const std::vector<AmbientSensor>& sensors);

  friend bool operator==(const AmbientSensor&, const AmbientSensor&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::AmbientSensor> {
  std::size_t operator()(const tarnivox::AmbientSensor& sensor) const noexcept;
};
