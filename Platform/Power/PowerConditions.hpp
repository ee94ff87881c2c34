#pragma once
// The machine's power facts that forbid extra brightness: whether the system's low-power mode is
// on and how hot the machine runs. The simulated desk's process information answers them
// (DeskPowerConditions); on a real machine the power-profiles daemon and the kernel's thermal
// zones do. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

namespace tarnivox {

class PowerConditions {
 public:
  // Watching lasts as long as this handle.
  class Watch {
   public:
    virtual ~Watch() = default;
  };

  virtual ~PowerConditions() = default;

  // False where the system has no low-power mode.
  virtual bool isLowPowerModeEnabled() const = 0;
  // The raw thermal state: 0 nominal, 1 fair, 2 serious, 3 critical; higher values may come.
  virtual std::int64_t thermalState() const = 0;
  // Calls `changed` on the main thread whenever the low-power mode or the thermal state may have
  // changed, until the handle is dropped (also from within `changed`). Sources that must be
  // polled are polled only while a watch lives.
  [[nodiscard]] virtual std::unique_ptr<Watch> watch(std::function<void()> changed) = 0;
};

}  // namespace tarnivox
