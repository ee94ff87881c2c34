#pragma once
// The pace every capture stream of a display server keeps: how often frames may come when the
// configuration sets no minimum interval, how often an unchanged screen is told as an idle frame
// (without asking the server anything), and how many frames its pool holds: one shown, the
// frames on their way and one to write, more only while every one is held.

#include <chrono>
#include <cstddef>

namespace tarnivox::capturePacing {

constexpr auto defaultInterval = std::chrono::microseconds(16'667);
constexpr auto idleInterval = std::chrono::milliseconds(250);
constexpr std::size_t poolSize = 4;
constexpr std::size_t poolLimit = 8;

// When the next complete frame may start, given when the last one was due and when it started:
// one interval after it was due, so that a frame started a little late (a wake-up's latency, a
// change told a moment after the interval ended) does not push every later one back and a screen
// that changes sixty times a second keeps its sixty frames. More than an interval late, the pace
// starts again from that frame: frames missed are not made up in a burst.
inline std::chrono::steady_clock::time_point nextDue(std::chrono::steady_clock::time_point due,
                                                     std::chrono::steady_clock::time_point started,
                                                     std::chrono::steady_clock::duration interval) {
  const auto next = due + interval;
  return next > started ? next : started + interval;
}

}  // namespace tarnivox::capturePacing
