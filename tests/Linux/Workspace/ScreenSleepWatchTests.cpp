/*
 * Drives a screen sleep watch with a virtual clock and a scripted power state, so no display or
 * real waiting is involved. Each reading goes through a callback that counts it and returns
 * `state`, and each reported change is appended to `changes`. The tests set `state`, advance the
 * clock by whole intervals and compare the two records.
 */
#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/Workspace/ScreenSleepWatch.hpp"

namespace tarnivox {
namespace {

// `watch` is declared last because its callbacks use the members above it; it is therefore built
// after them and destroyed before them.
struct ScreenSleepWatchTest : ::testing::Test {
  VirtualClock clock;
  std::optional<bool> state = false;  // what the server says; nothing: the reading fails
  int readings = 0;
  std::vector<bool> changes;
  ScreenSleepWatch watch{clock,
                         [this] {
                           ++readings;
                           return state;
                         },
                         [this](bool asleep) { changes.push_back(asleep); }};
};

TEST_F(ScreenSleepWatchTest, ReadsOnlyWhileWatched) {
  clock.advance(ScreenSleepWatch::interval * 5);
  EXPECT_EQ(readings, 0);
  watch.setWatched(true);
  EXPECT_EQ(readings, 1);  // where changes are measured from
  clock.advance(ScreenSleepWatch::interval * 3);
  EXPECT_EQ(readings, 4);
  watch.setWatched(false);
  EXPECT_FALSE(watch.asleep());
  // A reading taken now would both raise the count and report a change, so stopping is checked in
  // two ways.
  state = true;
  clock.advance(ScreenSleepWatch::interval * 3);
  EXPECT_EQ(readings, 4);
  EXPECT_TRUE(changes.empty());
}

// The readings are true, true, false, false, failed, true. The first sets the baseline, the third
// reports false, and the last is compared with the false before the failure and reports true.
TEST_F(ScreenSleepWatchTest, ReportsEachChangeOnceAndNotTheFirstReading) {
  state = true;
  watch.setWatched(true);
  EXPECT_EQ(watch.asleep(), true);
  clock.advance(ScreenSleepWatch::interval);
  EXPECT_TRUE(changes.empty());
  state = false;
  clock.advance(ScreenSleepWatch::interval);
  clock.advance(ScreenSleepWatch::interval);
  EXPECT_EQ(changes, std::vector<bool>{false});
  // A reading that fails changes nothing; the next one is compared with the last good one.
  state = std::nullopt;
  clock.advance(ScreenSleepWatch::interval);
  state = true;
  clock.advance(ScreenSleepWatch::interval);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
  EXPECT_EQ(watch.asleep(), true);
}

// The state went from false to true while nobody watched. Turning the watch on again takes true as
// the new baseline, so the next reading finds no difference.
TEST_F(ScreenSleepWatchTest, WatchingAgainStartsFromAFreshReading) {
  watch.setWatched(true);
  watch.setWatched(false);
  state = true;
  watch.setWatched(true);
  clock.advance(ScreenSleepWatch::interval);
  EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace tarnivox
