/*
 * Answers HID queries from the desk's light sensors. A service carries only a registry id, and
 * each query looks the sensor up again, so a service whose sensor has gone gets an empty answer
 * instead of a stale pointer. copyEvent steps through the sensor's scripted readings, and
 * floatValue then extracts the level from the event.
 */
#include "System/HID/HIDEventSystem.hpp"

#include <algorithm>

namespace tarnivox {

namespace {

template <class DeskT>
auto* sensorOf(DeskT& desk, std::uint64_t registryID) {
  // The result points into the desk's sensor vector, so it is used only inside the read or modify
  // callback.
  const auto it = std::find_if(desk.lightSensors.begin(), desk.lightSensors.end(),
                               [&](const auto& sensor) { return sensor.registryID == registryID; });
  return it == desk.lightSensors.end() ? nullptr : &*it;
}

}  // namespace

std::optional<HIDEventSystem> HIDEventSystem::open(DeskState& desk) {
  if (desk.isMissing(std::string(libraryName))) return std::nullopt;
  return HIDEventSystem(desk);
}

bool HIDEventSystem::resolves(const std::string& function) const { return !desk_->isMissing(function); }

std::optional<std::vector<HIDEventSystem::Service>> HIDEventSystem::copyServices(const Client&) const {
  // A failing call gives nothing, whereas a desk without sensors gives an empty list.
  if (desk_->isMissing("IOHIDEventSystemClientCopyServices")) return std::nullopt;
  return desk_->read([](const Desk& desk) {
    std::vector<Service> services;
    for (const auto& sensor : desk.lightSensors) services.push_back({sensor.registryID});
    return services;
  });
}

bool HIDEventSystem::conformsTo(const Service& service, std::uint32_t usagePage, std::uint32_t usage) const {
  return desk_->read([&](const Desk& desk) {
    const auto* sensor = sensorOf(desk, service.registryID);
    // Page and usage must match as one pair; a page from one entry and a usage from another do not
    // count.
    return sensor && std::find(sensor->usages.begin(), sensor->usages.end(), std::pair{usagePage, usage}) !=
                         sensor->usages.end();
  });
}

std::optional<Json> HIDEventSystem::copyProperty(const Service& service, const std::string& key) const {
  return desk_->read([&](const Desk& desk) -> std::optional<Json> {
    const auto* sensor = sensorOf(desk, service.registryID);
    if (!sensor) return std::nullopt;
    const auto it = sensor->properties.find(key);
    // A property stored as JSON null counts as absent.
    if (it == sensor->properties.end() || it->is_null()) return std::nullopt;
    return *it;
  });
}

std::optional<HIDEventSystem::Event> HIDEventSystem::copyEvent(const Service& service, std::int64_t type,
                                                               std::int64_t /*options*/, std::uint64_t /*timestamp*/) {
  if (type != ambientLightEvent) return std::nullopt;
  // Uses modify although it looks like a read, because each copy advances the sensor's position.
  return desk_->modify([&](Desk& desk, auto&) -> std::optional<Event> {
    auto* sensor = sensorOf(desk, service.registryID);
    if (!sensor || sensor->lux.empty()) return std::nullopt;
    // With readings 10 and 20, successive calls use index 0, then 1, then min(2, 1) = 1, so 20
    // repeats. The subtraction relies on the empty check above.
    const auto index = std::min(sensor->nextReading, sensor->lux.size() - 1);
    if (sensor->nextReading < sensor->lux.size()) ++sensor->nextReading;
    const auto reading = sensor->lux[index];
    // An absent reading has already used its turn: null followed by 5 gives no event first, then
    // 5.
    if (!reading) return std::nullopt;
    return Event{type, *reading};
  });
}

double HIDEventSystem::floatValue(const Event& event, std::uint32_t field) {
  return field == ambientLightLevelField && event.type == ambientLightEvent ? event.level : 0;
}

void HIDEventSystem::setLux(DeskState& desk, std::uint64_t registryID, std::optional<double> lux) {
  desk.modify([&](Desk& live, auto&) {
    if (auto* sensor = sensorOf(live, registryID)) {
      // Replaces the whole script with one entry, which then repeats. Passing no value stores an
      // absent reading, so events stop until the next change.
      sensor->lux = {lux};
      sensor->nextReading = 0;
    }
  });
}

void HIDEventSystem::setLidClosed(DeskState& desk, std::optional<bool> closed) {
  desk.modify([&](Desk& live, auto&) { live.lidClosed = closed; });
}

}  // namespace tarnivox
