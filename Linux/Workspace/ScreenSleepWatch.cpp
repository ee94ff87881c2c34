/*
 * Polls a reader on the clock and reports a difference between two successful readings; stopping
 * forgets the last one, so a restart measures afresh.
 */
#include "Linux/Workspace/ScreenSleepWatch.hpp"

namespace tarnivox {

ScreenSleepWatch::ScreenSleepWatch(Clock& clock, Read read, Changed changed)
    : clock_(clock), read_(std::move(read)), changed_(std::move(changed)) {}

void ScreenSleepWatch::setWatched(bool watched) {
  if (watched == isWatched()) return;
  if (!watched) {
    timer_.reset();
    asleep_.reset();
    return;
  }
  asleep_ = read_();
  timer_ = clock_.repeat(interval, [this] { poll(); });
}

void ScreenSleepWatch::poll() {
  const auto now = read_();
  // A failed reading leaves the last state: asleep, failed, awake still reports one change.
  if (!now) return;
  const bool changed = asleep_ && *asleep_ != *now;
  asleep_ = now;
  if (changed) changed_(*now);
}

}  // namespace tarnivox
