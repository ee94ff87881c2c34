#pragma once
// The desk's power facts: the system's low-power mode and thermal state, as the process
// information reports them, and whether the system or its screens sleep. Desk file member
// "power" (docs/DESK.md).

#include <cstdint>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct PowerDesk {
  bool lowPowerMode = false;
  // The raw thermal state: 0 nominal, 1 fair, 2 serious, 3 critical; higher values may come.
  std::int64_t thermalState = 0;
  bool asleep = false;         // the system sleeps
  bool screensAsleep = false;  // the screens sleep

  // The "power" object; throws DecodingError for a member of the wrong type or a negative
  // thermal state.
  static PowerDesk fromJson(const Json& value);

  friend bool operator==(const PowerDesk&, const PowerDesk&) = default;
};

}  // namespace tarnivox
