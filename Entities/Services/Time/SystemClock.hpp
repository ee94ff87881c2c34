#pragma once
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

// Real time, with actions run by Qt timers on the thread that owns the event loop.
class SystemClock : public Clock {
 public:
  Date now() const override;
  Instant monotonicNow() const override;
  [[nodiscard]] Timer schedule(Duration delay, std::function<void()> action) override;
};

}  // namespace tarnivox
