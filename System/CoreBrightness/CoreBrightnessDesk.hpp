#pragma once
// The desk's Night Shift and True Tone, as the private brightness framework keeps them. Desk
// file members "nightShift" and "trueTone" (docs/DESK.md); the framework, its two client
// classes and each of their selectors can be missing through the desk's "missing" list.

#include <cstdint>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct CoreBrightnessDesk {
  struct NightShift {
    bool enabled = false;
    std::uint32_t mode = 0;  // schedule: 1 sunset to sunrise, 2 custom, anything else none
    std::int32_t startHour = 22;
    std::int32_t startMinute = 0;
    std::int32_t endHour = 7;
    std::int32_t endMinute = 0;
    float strength = 0.5f;
    bool unreadable = false;          // the status request answers false
    bool strengthUnreadable = false;  // the strength request answers false
    bool refuses = false;             // every change is answered false and leaves the state
    // The "nightShift" object; throws DecodingError for a member of the wrong type, a time
    // that is no time of day or a strength outside 0...1.
    static NightShift fromJson(const Json& value);
    friend bool operator==(const NightShift&, const NightShift&) = default;
  };

  struct TrueTone {
    bool supported = true;  // this machine has the sensor
    bool available = true;  // usable now
    bool enabled = false;
    bool refuses = false;
    // The "trueTone" object; throws DecodingError for a member of the wrong type.
    static TrueTone fromJson(const Json& value);
    friend bool operator==(const TrueTone&, const TrueTone&) = default;
  };

  NightShift nightShift;
  TrueTone trueTone;

  friend bool operator==(const CoreBrightnessDesk&, const CoreBrightnessDesk&) = default;
};

}  // namespace tarnivox
