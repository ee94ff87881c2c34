#pragma once
// The one-second ticks of a change that stays only when the user keeps it. A change starts
// the countdown at its full length; each second the owner is told the seconds now left, down
// to 0, and undoes the change in the step that reaches 0. Stopping it (keep, revert, a newer
// change) drops the next tick, so a stopped countdown never undoes anything afterwards.

#include <functional>

#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class ConfirmCountdown {
 public:
  explicit ConfirmCountdown(Clock& clock) : clock_(clock) {}

  // Calls `tick` one second after the start with `seconds - 1`, then every second with one
  // less, the last time with 0. A tick that answers false ends the countdown.
  void start(int seconds, std::function<bool(int secondsLeft)> tick);
  void stop() {
    timer_.reset();
    ++generation_;
  }
  bool isRunning() const { return timer_ != nullptr; }

 private:
  void next(int secondsLeft);

  Clock& clock_;
  std::function<bool(int)> tick_;
  Timer timer_;
  unsigned generation_ = 0;  // a start or stop makes the ticks of the one before stale
};

}  // namespace tarnivox
