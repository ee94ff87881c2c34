// The pace of a capture stream's complete frames: at most one per interval on average, without
// dropping the frames of a screen that changes as often as the interval allows.
#include "Linux/Capture/CapturePacing.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tarnivox {
namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(CapturePacing, TheNextFrameIsDueOneIntervalAfterTheLastWasDueUnlessThatWasMoreThanAnIntervalAgo) {
  const Steady::time_point zero{};
  const auto interval = microseconds(16'667);
  const struct {
    const char* what;
    Steady::time_point due, started, next;
  } cases[] = {
      {"the first frame", zero, zero + milliseconds(500), zero + milliseconds(500) + interval},
      {"on time", zero + milliseconds(100), zero + milliseconds(100), zero + milliseconds(100) + interval},
      {"a little late", zero + milliseconds(100), zero + milliseconds(104), zero + milliseconds(100) + interval},
      {"just under an interval late", zero + milliseconds(100), zero + milliseconds(100) + interval - microseconds(1),
       zero + milliseconds(100) + interval},
      {"an interval late or more", zero + milliseconds(100), zero + milliseconds(140),
       zero + milliseconds(140) + interval},
  };
  for (const auto& c : cases) EXPECT_EQ(capturePacing::nextDue(c.due, c.started, interval), c.next) << c.what;
}

// A screen changing every 16.667 ms, each change told up to 5 ms late, and a thread that waited
// for the pace woken 0.3 ms after it: every change gets its frame. Counting each interval from
// the frame's own start, the wake-ups' lateness added up until a change was folded into the next.
TEST(CapturePacing, AScreenChangingAtTheIntervalKeepsEveryFrame) {
  const auto interval = microseconds(16'667);
  const Steady::time_point start = Steady::time_point{} + std::chrono::seconds(1);
  Steady::time_point due{};
  int frames = 0;
  const int changes = 600;
  for (int k = 0; k < changes; ++k) {
    const auto told = start + k * interval + microseconds((k * 7919) % 5000);
    // The stream starts the frame when the change is told, or when woken as the pace allows it.
    const auto started = told >= due ? told : due + microseconds(300);
    ASSERT_LT(started, start + (k + 1) * interval + microseconds(5000)) << "change " << k << " waited past the next";
    due = capturePacing::nextDue(due, started, interval);
    ++frames;
  }
  EXPECT_EQ(frames, changes);
  // On average no faster than the interval allows.
  EXPECT_GE(due - start, (changes - 1) * interval);
}

}  // namespace
}  // namespace tarnivox
