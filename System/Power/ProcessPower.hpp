#pragma once
// The process information's power facts of the simulated desk (low-power mode, thermal state)
// and the system's sleep. Changing them posts what the system posts: the power-state and
// thermal-state notifications in the process's centre, sleep and wake in the workspace's.

#include <cstdint>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class ProcessPower {
 public:
  explicit ProcessPower(DeskState& desk) : desk_(desk) {}

  bool isLowPowerModeEnabled() const;
  // The raw thermal state: 0 nominal, 1 fair, 2 serious, 3 critical; higher values may come.
  std::int64_t thermalState() const;
  bool isAsleep() const;
  bool areScreensAsleep() const;

  // What the system does (the desk file, tests).
  void setLowPowerMode(bool on);
  void setThermalState(std::int64_t state);
  void setAsleep(bool asleep);
  void setScreensAsleep(bool asleep);

 private:
  DeskState& desk_;
};

}  // namespace tarnivox
