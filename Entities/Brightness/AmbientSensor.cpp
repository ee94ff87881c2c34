/*
 * Gives each sensor an id and ties it to a display. The constructor trims the texts first and
 * builds the id from the result; matched() then takes the first built-in display for a built-in
 * sensor, and for the others compares serial, name and vendor through externalMatch(). A sensor
 * that fits several displays equally well is tied to none.
 */
#include "Entities/Brightness/AmbientSensor.hpp"

#include <string_view>

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {
namespace {

// Spaces and tabs removed at both ends (line breaks are kept); blank gives nothing.
std::optional<std::string> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto inner = unicode::trimmingHorizontalSpace(*text);
  if (inner.empty()) return std::nullopt;
  return std::string(inner);
}

std::optional<std::string> externalMatch(const AmbientSensor& sensor, const std::vector<DisplayIdentity>& displays) {
  std::optional<std::string> edidVendor;
  if (const auto it = AmbientSensor::edidVendors.find(sensor.vendorID); it != AmbientSensor::edidVendors.end())
    edidVendor = std::to_string(it->second);
  const std::optional<std::string> product = sensor.product ? std::optional(unicode::lowercased(*sensor.product)) : std::nullopt;

  // From the strongest evidence to the weakest; one display can be in several lists.
  std::vector<const DisplayIdentity*> bySerial, byName, byVendor;
  for (const auto& display : displays) {
    if (display.isBuiltIn) continue;
    const auto vendor = display.vendor();
    if (sensor.serial && display.serial() == sensor.serial) bySerial.push_back(&display);
    if (product) {
      const auto name = unicode::lowercased(display.name);
      // Either text may contain the other, in any letter case. An empty name is ruled out because
      // it would be found in every product.
      const bool namesMatch = !name.empty() && (name.find(*product) != std::string::npos ||
                                                product->find(name) != std::string::npos);
      // A known vendor must agree too; when the sensor's vendor is not in the table, the name
      // alone decides.
      if (namesMatch && (!edidVendor || vendor == edidVendor)) byName.push_back(&display);
    }
    if (edidVendor && vendor == edidVendor) byVendor.push_back(&display);
  }
  // The first list that is not empty settles it: two displays with the same serial give no match,
  // even if just one of them also matches by name.
  for (const auto* candidates : {&bySerial, &byName, &byVendor}) {
    if (candidates->empty()) continue;
    if (candidates->size() == 1) return candidates->front()->hardwareKey;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

const std::map<std::int64_t, std::int64_t> AmbientSensor::edidVendors{{1452, 1552}, {1086, 7789}};

AmbientSensor::AmbientSensor(bool isBuiltInValue, std::int64_t vendor, std::int64_t productNumber,
                             const std::optional<std::string>& serialNumber, std::int64_t location,
                             const std::optional<std::string>& productName)
    : isBuiltIn(isBuiltInValue),
      vendorID(vendor),
      productID(productNumber),
      serial(trimmed(serialNumber)),
      product(trimmed(productName)) {
  if (isBuiltIn) {
    id = std::string(builtInID);
  } else {
    // Without a serial the location tells two units of one model apart, so such an id changes when
    // the location does.
    id = std::to_string(vendorID) + "-" + std::to_string(productID) + "-" +
         (serial ? *serial : "@" + std::to_string(location));
  }
}

AmbientSensor AmbientSensor::matched(const std::vector<DisplayIdentity>& displays) const {
  AmbientSensor copy = *this;
  // An earlier match must not survive when no display fits now.
  copy.displayKey.reset();
  if (isBuiltIn) {
    for (const auto& display : displays) {
      if (display.isBuiltIn) {
        copy.displayKey = display.hardwareKey;
        break;
      }
    }
  } else {
    copy.displayKey = externalMatch(*this, displays);
  }
  return copy;
}

std::optional<AmbientSensor> AmbientSensor::preferred(const std::vector<AmbientSensor>& sensors) {
  for (const auto& sensor : sensors)
    if (sensor.isBuiltIn) return sensor;
  if (sensors.empty()) return std::nullopt;
  return sensors.front();
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::AmbientSensor>::operator()(const tarnivox::AmbientSensor& sensor) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, sensor.id, sensor.isBuiltIn, sensor.vendorID, sensor.productID);
  // Presence is hashed before the value, so a text held as the serial and the same text held as
  // the product feed different sequences.
  for (const auto* field : {&sensor.serial, &sensor.product, &sensor.displayKey}) {
    tarnivox::hashCombineAll(seed, field->has_value());
    if (*field) tarnivox::hashCombineAll(seed, **field);
  }
  return seed;
}
