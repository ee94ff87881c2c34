#pragma once
#include <chrono>

namespace tarnivox {

// A point in wall-clock time.
using Date = std::chrono::system_clock::time_point;
// A span of time; the whole program measures waits in these.
using Duration = std::chrono::nanoseconds;
// A reading of the continuous (monotonic) clock, which keeps counting while asleep.
using Instant = std::chrono::steady_clock::time_point;

// Seconds since 1970-01-01 00:00:00 UTC, with fraction.
inline double secondsSince1970(Date date) {
  return std::chrono::duration<double>(date.time_since_epoch()).count();
}
// Out-of-range and non-finite values are clamped to what a Date can hold (about ±292 years).
inline Date dateFromSecondsSince1970(double seconds) {
  constexpr double kLimit = 9.2e9;
  if (!(seconds == seconds)) seconds = 0;
  if (seconds > kLimit) seconds = kLimit;
  if (seconds < -kLimit) seconds = -kLimit;
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace tarnivox
