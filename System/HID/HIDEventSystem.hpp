#pragma once
// The HID event system of the simulated desk: a client lists the HID services, a service tells
// its usage pairs and properties, and an ambient-light service gives events whose level field is
// the lux reading. The library ("IOKit") and the functions resolved at run time
// ("IOHIDEventSystemClientCreate", "IOHIDServiceClientCopyEvent", "IOHIDEventGetFloatValue") can
// be missing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class HIDEventSystem {
 public:
  static constexpr std::string_view libraryName = "IOKit";
  static constexpr std::int64_t ambientLightEvent = 12;
  static constexpr std::uint32_t ambientLightLevelField = 0xC0000;

  struct Client {};
  // A service of the event system; it stays bound to its sensor, which may go away.
  struct Service {
    std::uint64_t registryID = 0;
  };
  struct Event {
    std::int64_t type = 0;
    double level = 0;
  };

  // The library, or nothing when this desk lacks it.
  static std::optional<HIDEventSystem> open(DeskState& desk);
  bool resolves(const std::string& function) const;

  Client createClient() const { return {}; }
  // The services in the system's order; nothing when the desk says the call fails.
  std::optional<std::vector<Service>> copyServices(const Client& client) const;
  bool conformsTo(const Service& service, std::uint32_t usagePage, std::uint32_t usage) const;
  // Absent when the service has no such property (or is gone).
  std::optional<Json> copyProperty(const Service& service, const std::string& key) const;
  // An event of the type, or nothing: a gone service, another type, or no reading now.
  std::optional<Event> copyEvent(const Service& service, std::int64_t type, std::int64_t options,
                                 std::uint64_t timestamp);
  // The value of a field; 0 for a field the event does not have.
  static double floatValue(const Event& event, std::uint32_t field);

  // Test hooks: the sensors' readings from now on (one reading that stays).
  static void setLux(DeskState& desk, std::uint64_t registryID, std::optional<double> lux);
  static void setLidClosed(DeskState& desk, std::optional<bool> closed);

 private:
  explicit HIDEventSystem(DeskState& desk) : desk_(&desk) {}
  DeskState* desk_;
};

}  // namespace tarnivox
