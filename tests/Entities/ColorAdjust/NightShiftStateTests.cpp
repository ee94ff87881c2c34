/*
 * Checks equality of a Night Shift state and its schedule, one differing field at a time, so a
 * field left out of the comparison makes a test fail.
 */
#include <gtest/gtest.h>

#include "Entities/ColorAdjust/NightShiftState.hpp"

namespace tarnivox {
namespace {

using Schedule = NightShiftState::Schedule;

TEST(NightShiftState, SchedulesCompareByCaseAndTimes) {
  EXPECT_EQ(Schedule::custom(1320, 420), Schedule::custom(1320, 420));
  EXPECT_NE(Schedule::custom(1320, 420), Schedule::custom(1320, 430));
  EXPECT_NE(Schedule::off(), Schedule::sunsetToSunrise());
  // Times of 0 and 0 still differ from off: the case has to be compared too, not just the times.
  EXPECT_NE(Schedule::off(), Schedule::custom(0, 0));
  EXPECT_EQ(Schedule::sunsetToSunrise(), Schedule::sunsetToSunrise());
}

TEST(NightShiftState, StatesCompareEveryField) {
  const NightShiftState state{true, 0.5, Schedule::sunsetToSunrise()};
  EXPECT_EQ(state, (NightShiftState{true, 0.5, Schedule::sunsetToSunrise()}));
  EXPECT_NE(state, (NightShiftState{true, 0.6, Schedule::sunsetToSunrise()}));
  EXPECT_NE(state, (NightShiftState{false, 0.5, Schedule::sunsetToSunrise()}));
  EXPECT_NE(state, (NightShiftState{true, 0.5, Schedule::off()}));
}

}  // namespace
}  // namespace tarnivox
