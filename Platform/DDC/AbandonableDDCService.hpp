#pragma once
// On Linux: IOAVServiceDDC over the kernel's /dev/i2c-<n> (I2CDevBus); on the simulated desk, over its AV services.
// DDC/CI monitor control that the end of the run can wind down: the composition waits while an
// exchange is in progress, for a while, then abandons what is left, so that no task is left
// waiting on a monitor. Main thread only.

#include "Entities/Services/Display/DDCService.hpp"

namespace tarnivox {

class AbandonableDDCService : public DDCService {
 public:
  // Every exchange in progress ends at its next wait, and every later one at once, with
  // ioFailed(abandoned). A transfer already handed to the bus runs to its end first.
  virtual void abandon() = 0;
  // Whether an exchange waits on the clock or on the bus.
  virtual bool hasExchangeInProgress() const = 0;
};

}  // namespace tarnivox
