/*
 * Tests the path from a light reading to a brightness level. AmbientCurve is a stateless mapping
 * from lux to a level between 0.1 and 1. AmbientSmoother keeps state between readings: trusts()
 * counts zero readings and says whether a value may be believed, while update() smooths the
 * logarithm and returns the level to use. The two calls are independent, so update() does not
 * itself ask trusts().
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Entities/Brightness/AmbientCurve.hpp"
#include "Entities/Brightness/AmbientSmoother.hpp"

namespace tarnivox {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The level is log10(1 + lux) ÷ log10(2001), limited to 0.1 and 1. For 100 lux that is 2.0043 ÷
// 3.3012, about 0.607, and 2000 lux gives exactly 1.
TEST(AmbientCurve, LevelGrowsWithTheLogarithmOfLight) {
  EXPECT_EQ(AmbientCurve::level(0), 0.1);
  EXPECT_EQ(AmbientCurve::level(1), 0.1);  // log10(2) ÷ log10(2001) is below 0.1
  EXPECT_EQ(AmbientCurve::level(-50), 0.1);
  EXPECT_EQ(AmbientCurve::level(nan), 0.1);
  EXPECT_EQ(AmbientCurve::level(2000), 1);
  EXPECT_EQ(AmbientCurve::level(10000), 1);
  EXPECT_DOUBLE_EQ(AmbientCurve::level(100), std::log10(101.0) / 3.3012470886362113);
}

TEST(AmbientSmoother, SmoothsTheLogarithmAndHoldsWithinTheHysteresis) {
  AmbientSmoother smoother;
  const double first = smoother.update(100);
  EXPECT_NEAR(first, 0.6071, 5e-5);
  EXPECT_DOUBLE_EQ(first, std::log10(101.0) / std::log10(2001.0));
  // The logarithm moves from 2.0043 to about 2.0166, a level of 0.6109. That is only 0.0037 above
  // the last one handed out, so the old level is returned, yet the smoothed value is kept so that
  // small changes can add up.
  const double second = smoother.update(110);
  EXPECT_EQ(second, first);
  // The smoothed logarithm still moved 30 % of the way towards log10(111).
  ASSERT_TRUE(smoother.logLux);
  EXPECT_NEAR(*smoother.logLux / std::log10(2001.0), 0.6109, 5e-5);
  EXPECT_EQ(smoother.level, first);
}

TEST(AmbientSmoother, BigChangesAndTheEndsOfTheRangeAreAlwaysHandedOut) {
  AmbientSmoother smoother;
  smoother.update(100);
  // A jump to bright light moves 30 % of the log distance: well beyond the band.
  const double brighter = smoother.update(100000);
  EXPECT_GT(brighter, 0.6071 + AmbientSmoother::hysteresis);
  EXPECT_EQ(smoother.level, brighter);

  // The bright reading is not cut to 2000 lux before smoothing: 30 % of the way from 3.268 to 9
  // passes log10(2001), so the limited level is 1.
  AmbientSmoother atTop;
  atTop.logLux = std::log10(2001.0) * 0.99;
  atTop.level = 0.99;
  EXPECT_EQ(atTop.update(1e9), 1);  // within 0.04 of the last level, but the end is reached exactly
}

TEST(AmbientSmoother, DarknessIsBelievedOnTheThirdReadingInARow) {
  AmbientSmoother smoother;
  EXPECT_FALSE(smoother.trusts(0, false));
  EXPECT_FALSE(smoother.trusts(0, false));
  EXPECT_TRUE(smoother.trusts(0, false));
  EXPECT_TRUE(smoother.trusts(0, false));

  AmbientSmoother interrupted;
  EXPECT_FALSE(interrupted.trusts(0, false));
  EXPECT_FALSE(interrupted.trusts(0, false));
  EXPECT_FALSE(interrupted.trusts(0, true));  // covered: the count starts again
  EXPECT_FALSE(interrupted.trusts(0, false));
  EXPECT_FALSE(interrupted.trusts(0, false));
  EXPECT_TRUE(interrupted.trusts(0, false));
  EXPECT_TRUE(interrupted.trusts(40, false));
  EXPECT_EQ(interrupted.zeroReads, 0);
  EXPECT_FALSE(interrupted.trusts(40, true));
}

// A non-finite reading neither counts as darkness nor breaks off a run of zeros, hence zeroReads
// stays 1. Without an earlier level update() answers with the minimum 0.1 and stores nothing;
// later it repeats the last level, even for infinity.
TEST(AmbientSmoother, NonFiniteReadingsLeaveTheStateAlone) {
  AmbientSmoother smoother;
  EXPECT_FALSE(smoother.trusts(0, false));
  for (const double reading : {nan, infinity, -infinity}) {
    SCOPED_TRACE(reading);
    EXPECT_FALSE(smoother.trusts(reading, false));
    EXPECT_EQ(smoother.zeroReads, 1);
  }
  EXPECT_EQ(smoother.update(nan), 0.1);
  EXPECT_EQ(smoother, (AmbientSmoother{std::nullopt, 1, std::nullopt}));

  const double level = smoother.update(100);
  const AmbientSmoother before = smoother;
  EXPECT_EQ(smoother.update(infinity), level);
  EXPECT_EQ(smoother.update(nan), level);
  EXPECT_EQ(smoother, before);
}

}  // namespace
}  // namespace tarnivox
