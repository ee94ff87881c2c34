#pragma once
#include <memory>

#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

// Real time. Waits run on the continuous clock (CLOCK_BOOTTIME), which keeps counting while the
// machine sleeps: a wait of 5 s begun before a suspend ends once 5 s have passed in all. One
// timer descriptor, watched by the event loop of the thread that schedules (the main thread),
// wakes for the earliest action; actions due together run in the order they were scheduled.
class SystemClock : public Clock {
 public:
  SystemClock();
  ~SystemClock() override;
  SystemClock(const SystemClock&) = delete;
  SystemClock& operator=(const SystemClock&) = delete;

  Date now() const override;
  Instant monotonicNow() const override;
  [[nodiscard]] Timer schedule(Duration delay, std::function<void()> action) override;

 private:
  class Timers;
  std::shared_ptr<Timers> timers_;
};

}  // namespace tarnivox
