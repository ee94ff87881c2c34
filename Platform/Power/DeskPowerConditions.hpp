#pragma once
// The power conditions of the simulated desk: the process information's low-power mode and
// thermal state, watched through the power-state and thermal-state notifications of the
// process's centre, which arrive on the system thread and are handed to the main thread.

#include <QObject>

#include "Platform/Power/PowerConditions.hpp"
#include "System/Power/ProcessPower.hpp"

namespace tarnivox {

class DeskPowerConditions : public PowerConditions {
 public:
  explicit DeskPowerConditions(DeskState& desk) : desk_(desk), power_(desk) {}

  bool isLowPowerModeEnabled() const override { return power_.isLowPowerModeEnabled(); }
  std::int64_t thermalState() const override { return power_.thermalState(); }
  std::unique_ptr<Watch> watch(std::function<void()> changed) override;

 private:
  class DeskWatch;

  DeskState& desk_;
  ProcessPower power_;
  QObject mainThread_;  // outlives the watches, which the conditions' holder drops first
};

}  // namespace tarnivox
