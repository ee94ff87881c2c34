#pragma once

namespace tarnivox {

// Keeps the machine from idle sleep: true holds one assertion (again while held: nothing),
// false releases it. A refusal is logged, not reported.
class SleepPrevention {
 public:
  virtual ~SleepPrevention() = default;
  virtual void setPreventing(bool preventing) = 0;
};

}  // namespace tarnivox
