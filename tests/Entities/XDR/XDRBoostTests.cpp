/*
 * Checks how far a display may be brightened beyond its normal white, and when boosting is
 * blocked. An EDRHeadroom describes the display; maxFactor gives the default limit, capRange the
 * span a measured cap may take, and calibratedMax fits such a cap into that span. XDRBoostPolicy
 * decides separately from system conditions and connection.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Entities/XDR/XDRBoost.hpp"
#include "Entities/XDR/XDRBoostPolicy.hpp"

namespace tarnivox {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Kept as the quotient so that exact comparison with the computed factor works; a rounded literal
// such as 1.6667 would not match.
constexpr double fiveThirds = 1000.0 / 600.0;

// The panel reports a headroom of 16, but the factor stops at 1000 / 600. Caps are pulled into the
// range, so 3 comes down to 5/3 and 1.05 goes up to 1.1; no cap or NaN gives the default. A
// smaller headroom, 1.4, becomes the limit itself.
TEST(XDRBoost, BuiltInPanelStopsAtItsSustainedBrightness) {
  const EDRHeadroom builtIn{1, 16, true, false};
  EXPECT_EQ(XDRBoost::maxFactor(builtIn), fiveThirds);
  EXPECT_EQ(XDRBoost::capRange(builtIn), (ClosedRange<double>{1.1, fiveThirds}));
  EXPECT_EQ(XDRBoost::calibratedMax(builtIn, 3), fiveThirds);
  EXPECT_EQ(XDRBoost::calibratedMax(builtIn, 1.05), 1.1);
  EXPECT_EQ(XDRBoost::calibratedMax(builtIn, std::nullopt), fiveThirds);
  EXPECT_EQ(XDRBoost::calibratedMax(builtIn, nan), fiveThirds);
  EXPECT_EQ(XDRBoost::maxFactor(EDRHeadroom{1, 1.4, true, false}), 1.4);
}

TEST(XDRBoost, ExternalAndLiftDisplays) {
  const EDRHeadroom external{1, 4, false, false};
  EXPECT_EQ(XDRBoost::maxFactor(external), 4);
  EXPECT_EQ(XDRBoost::calibratedMax(external, 2.5), 2.5);

  // A lift display defaults to 1.5, yet its caps may go up to 2.0. A calibrated 1.8 therefore
  // exceeds maxFactor and is kept, while 2.4 is cut to 2.0.
  const EDRHeadroom lift{1, XDRBoost::liftMaxFactor, false, true};
  EXPECT_EQ(XDRBoost::maxFactor(lift), 1.5);
  EXPECT_EQ(XDRBoost::capRange(lift), (ClosedRange<double>{1.1, 2.0}));
  EXPECT_EQ(XDRBoost::calibratedMax(lift, 1.8), 1.8);
  EXPECT_EQ(XDRBoost::calibratedMax(lift, 2.4), 2.0);
  EXPECT_EQ(XDRBoost::calibratedMax(lift, std::nullopt), 1.5);
}

TEST(XDRBoost, WithoutExtendedRangeThereIsNoBoost) {
  for (const double potential : {1.0, 0.5, nan}) {
    SCOPED_TRACE(potential);
    const EDRHeadroom none{1, potential, false, false};
    EXPECT_FALSE(none.isCapable());
    EXPECT_EQ(XDRBoost::maxFactor(none), 1);
    EXPECT_EQ(XDRBoost::calibratedMax(none, 3), 1);
    EXPECT_EQ(XDRBoost::calibratedMax(none, std::nullopt), 1);
  }
  // A headroom of 1.05 is below the usual lower bound of 1.1. The range shrinks to the single
  // point 1.05 instead of turning inside out, so any cap gives 1.05.
  const EDRHeadroom slight{1, 1.05, false, false};
  EXPECT_TRUE(slight.isCapable());
  EXPECT_EQ(XDRBoost::capRange(slight), (ClosedRange<double>{1.05, 1.05}));
  for (const double cap : {1.0, 1.05, 3.0}) EXPECT_EQ(XDRBoost::calibratedMax(slight, cap), 1.05);
}

TEST(XDRBoost, ClampNitsAndFactor) {
  EXPECT_EQ(XDRBoost::clamp(0.5, 2), 1);
  EXPECT_EQ(XDRBoost::clamp(3, 2), 2);
  // The lower bound of 1 wins even when the maximum is smaller, so clamping does not darken the
  // picture.
  EXPECT_EQ(XDRBoost::clamp(1.5, 0.8), 1);
  EXPECT_EQ(XDRBoost::clamp(nan, 2), 1);

  EXPECT_EQ(XDRBoost::nits(1.5, 600), 900);
  EXPECT_EQ(XDRBoost::nits(1.0005, 1000), 1001);
  EXPECT_EQ(XDRBoost::nits(1.0004, 1000), 1000);
  EXPECT_EQ(XDRBoost::nits(nan, 600), 0);
  EXPECT_EQ(XDRBoost::nits(std::numeric_limits<double>::infinity(), 600), 0);
  // The product of 1e310 overflows a double to infinity, and a result that is not finite is
  // reported as 0.
  EXPECT_EQ(XDRBoost::nits(1e300, 1e10), 0);
  EXPECT_EQ(XDRBoost::factor(900, 600), 1.5);
}

TEST(XDRBoostPolicy, FirstBlockingConditionWins) {
  using T = ThermalLevel;
  struct Case {
    XDRConditions conditions;
    bool isConnected;
    std::optional<XDRBoostBlock> expected;
  };
  // The rows leave weaker conditions set to show which one wins: disconnected comes before sleep,
  // then locked, low power and thermal. Serious heat is enough to block; fair heat is not.
  for (const auto& c : {
           Case{{true, true, false, T::nominal}, true, XDRBoostBlock::sleep},
           Case{{true, true, true, T::critical}, false, XDRBoostBlock::disconnected},
           Case{{false, true, true, T::critical}, true, XDRBoostBlock::locked},
           Case{{false, false, true, T::critical}, true, XDRBoostBlock::lowPower},
           Case{{false, false, false, T::serious}, true, XDRBoostBlock::thermal},
           Case{{false, false, false, T::critical}, true, XDRBoostBlock::thermal},
           Case{{false, false, false, T::fair}, true, std::nullopt},
           Case{{}, true, std::nullopt},
       }) {
    EXPECT_EQ(XDRBoostPolicy::block(c.conditions, c.isConnected), c.expected);
  }
}

TEST(ThermalLevel, FromRawValue) {
  EXPECT_EQ(thermalLevel(0), ThermalLevel::nominal);
  EXPECT_EQ(thermalLevel(3), ThermalLevel::critical);
  EXPECT_EQ(thermalLevel(4), std::nullopt);
  EXPECT_EQ(thermalLevel(-1), std::nullopt);
  EXPECT_LT(ThermalLevel::fair, ThermalLevel::serious);
}

}  // namespace
}  // namespace tarnivox
