#include "Entities/Services/Time/ConfirmCountdown.hpp"

#include <chrono>

namespace tarnivox {

void ConfirmCountdown::start(int seconds, std::function<bool(int)> tick) {
  stop();
  tick_ = std::move(tick);
  if (seconds > 0) next(seconds - 1);
}

void ConfirmCountdown::next(int secondsLeft) {
  timer_ = clock_.schedule(std::chrono::seconds(1), [this, secondsLeft, generation = generation_] {
    timer_.reset();
    // The tick may stop or restart the countdown; only a tick still current goes on.
    const auto tick = tick_;
    if (!tick(secondsLeft) || secondsLeft == 0 || generation != generation_) return;
    next(secondsLeft - 1);
  });
}

}  // namespace tarnivox
