#pragma once
#include "Entities/XDR/ThermalLevel.hpp"

namespace tarnivox {

// The system conditions that may forbid extra brightness.
struct XDRConditions {
  bool isAsleep = false;        // the system or the screens are asleep
  bool isLocked = false;        // the screen is locked or the user's login is not the active one
  bool isLowPowerMode = false;  // the system's low-power mode is on
  ThermalLevel thermal = ThermalLevel::nominal;

  friend bool operator==(const XDRConditions&, const XDRConditions&) = default;
};

}  // namespace tarnivox
