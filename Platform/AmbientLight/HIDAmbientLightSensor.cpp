/*
 * Lists ambient light sensors from the HID event system, keeps a service handle for each under its
 * sensor id and reads lux through it. The constructor looks up the calls it needs first: without a
 * client the list stays empty, and without the two event calls no read succeeds, so nothing is
 * listed. sensors() rebuilds the map of handles that lux() looks in, and lux() triggers that
 * rebuild itself when a handle is missing or fails. The lid state comes separately, from the
 * registry.
 */
#include "Platform/AmbientLight/HIDAmbientLightSensor.hpp"

#include <cmath>

namespace tarnivox {

namespace {

// A missing or non-numeric property gives 0, so it never keeps a sensor off the list.
std::int64_t integerProperty(const std::optional<Json>& value) {
  if (!value || !value->is_number()) return 0;
  if (value->is_number_float()) {
    const double number = value->get<double>();
    // NaN fails this comparison too and gives 0. The bound lies just under the 64-bit limit of
    // about 9.22e18, and fractions are cut towards zero, so 1.9 becomes 1.
    return std::abs(number) < 9.0e18 ? static_cast<std::int64_t>(number) : 0;  // no overflowing conversion
  }
  return value->is_number_unsigned() ? static_cast<std::int64_t>(value->get<std::uint64_t>()) : value->get<std::int64_t>();
}

std::optional<std::string> textProperty(const std::optional<Json>& value) {
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

HIDAmbientLightSensor::HIDAmbientLightSensor(DeskState& desk)
    : registry_(desk), events_(HIDEventSystem::open(desk)) {
  if (events_) {
    copyEvent_ = events_->resolves("IOHIDServiceClientCopyEvent");
    floatValue_ = events_->resolves("IOHIDEventGetFloatValue");
    // A client exists only when events_ does, which is why sensors() tests client_ alone before
    // using events_.
    if (events_->resolves("IOHIDEventSystemClientCreate")) client_ = events_->createClient();
  }
  // This first listing also fills services_, so an early lux() call can find its handle without
  // relisting.
  if (sensors().empty()) logger_.info("No readable ambient light sensor");
}

std::optional<double> HIDAmbientLightSensor::read(const HIDEventSystem::Service& service) const {
  if (!copyEvent_ || !floatValue_) return std::nullopt;
  const auto event = events_->copyEvent(service, HIDEventSystem::ambientLightEvent, 0, 0);
  if (!event) return std::nullopt;
  const double lux = HIDEventSystem::floatValue(*event, HIDEventSystem::ambientLightLevelField);
  if (!std::isfinite(lux)) return std::nullopt;
  return lux;
}

std::vector<AmbientSensor> HIDAmbientLightSensor::sensors() const {
  // Cleared ahead of the checks, so that an early return leaves no handles from the previous
  // listing.
  services_.clear();
  if (!client_) return {};
  const auto services = events_->copyServices(*client_);
  if (!services) return {};
  std::vector<AmbientSensor> found;
  for (const auto& service : *services) {
    // Conforming to either pair is enough.
    if (!events_->conformsTo(service, 0xFF00, 4) && !events_->conformsTo(service, 0x20, 0x41)) continue;
    const auto builtIn = events_->copyProperty(service, "Built-In");
    AmbientSensor sensor(builtIn && builtIn->is_boolean() && builtIn->get<bool>(),
                         integerProperty(events_->copyProperty(service, "VendorID")),
                         integerProperty(events_->copyProperty(service, "ProductID")),
                         textProperty(events_->copyProperty(service, "SerialNumber")),
                         integerProperty(events_->copyProperty(service, "LocationID")),
                         textProperty(events_->copyProperty(service, "Product")));
    // The id is tested first, so a duplicate is not read at all. A service that cannot be read is
    // not entered, so a later one with the same id can still take its place.
    if (services_.contains(sensor.id) || !read(service)) continue;
    services_.emplace(sensor.id, service);
    found.push_back(std::move(sensor));
  }
  return found;
}

std::optional<double> HIDAmbientLightSensor::lux(const std::string& sensorID) const {
  if (const auto it = services_.find(sensorID); it != services_.end())
    if (const auto reading = read(it->second)) return reading;
  sensors();
  // The relisting rebuilt the map, so the id is looked up afresh; if this read fails too, the call
  // gives nothing.
  const auto it = services_.find(sensorID);
  if (it == services_.end()) return std::nullopt;
  return read(it->second);
}

// True as soon as one root carries the flag as a boolean true; a failed lookup or a flag of
// another type counts as not covered.
bool HIDAmbientLightSensor::isCovered() const {
  const auto roots = registry_.matchingServices("IOPMrootDomain");
  if (!roots) return false;
  for (const auto& root : *roots) {
    const auto state = RegistryPlane::property(root, "AppleClamshellState");
    if (state && state->is_boolean() && state->get<bool>()) return true;
  }
  return false;
}

}  // namespace tarnivox
