/*
 * Tests the conversion between brightness levels and nits. A profile holds a peak, a minimum
 * derived from that peak and the curve, and the curve itself; nits() and level() are inverses
 * within that range. forBackend() chooses the curve from the backend, so it needs one that is
 * already settled. The last test covers the estimated peak by display name, together with the
 * source of the number.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Entities/Brightness/LuminanceProfile.hpp"

namespace tarnivox {
namespace {

using Curve = LuminanceProfile::Curve;

// The minimum depends on the curve: 1 % of the peak for hardware (500 gives 5), 10 % for DDC (300
// gives 30), and the dimming floor raised to 2.2 for software. A pending or absent backend has no
// known curve and therefore no profile.
TEST(LuminanceProfile, ProfileByBackend) {
  const auto hardware = LuminanceProfile::forBackend(BrightnessBackend::hardware, 500);
  ASSERT_TRUE(hardware);
  EXPECT_NEAR(hardware->minNits, 5, 1e-12);
  EXPECT_EQ(hardware->curve, Curve::makePower(2));

  const auto ddc = LuminanceProfile::forBackend(BrightnessBackend::ddc, 300);
  ASSERT_TRUE(ddc);
  EXPECT_NEAR(ddc->minNits, 30, 1e-12);
  EXPECT_EQ(ddc->curve, Curve::makeLinear());

  const auto software = LuminanceProfile::forBackend(BrightnessBackend::software, 300);
  ASSERT_TRUE(software);
  EXPECT_EQ(software->curve, Curve::makeGammaDimming());
  // 300 × 0.1^2.2 with the single-precision floor widened to double.
  EXPECT_DOUBLE_EQ(software->minNits, std::pow(0.10000000149011612, 2.2) * 300);
  EXPECT_NEAR(software->minNits, 1.89, 0.005);

  EXPECT_EQ(LuminanceProfile::forBackend(BrightnessBackend::pending, 300), std::nullopt);
  EXPECT_EQ(LuminanceProfile::forBackend(std::nullopt, 300), std::nullopt);
}

TEST(LuminanceProfile, NitsOfALevel) {
  const LuminanceProfile power(500, Curve::makePower(2));
  // The minimum is 5, so the result is 5 + 495 × 0.5² = 128.75. The linear case below is 30 + 270
  // × 0.5 = 165.
  EXPECT_DOUBLE_EQ(power.nits(0.5), 128.75);
  EXPECT_DOUBLE_EQ(power.nits(1.7), power.nits(1));
  EXPECT_DOUBLE_EQ(power.nits(-1), power.nits(0));
  EXPECT_DOUBLE_EQ(power.nits(std::numeric_limits<double>::quiet_NaN()), power.minNits);

  const LuminanceProfile gamma(300, Curve::makeGammaDimming());
  EXPECT_DOUBLE_EQ(gamma.nits(0), gamma.minNits);
  EXPECT_DOUBLE_EQ(gamma.nits(1), 300);

  const LuminanceProfile linear(300, Curve::makeLinear());
  EXPECT_DOUBLE_EQ(linear.nits(0.5), 165);
}

TEST(LuminanceProfile, LevelOfNitsIsLimitedAndInvertsNits) {
  for (const auto& profile : {LuminanceProfile(500, Curve::makePower(2)), LuminanceProfile(300, Curve::makeLinear()),
                              LuminanceProfile(300, Curve::makeGammaDimming())}) {
    SCOPED_TRACE(profile.curve.kind);
    EXPECT_EQ(profile.level(profile.maxNits * 2), 1);
    EXPECT_EQ(profile.level(profile.minNits / 2), 0);
    // The round trip includes both ends, where the limits apply; the tolerance absorbs rounding in
    // the powers and roots.
    for (const double level : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) EXPECT_NEAR(profile.level(profile.nits(level)), level, 1e-9);
  }
}

TEST(LuminanceProfile, WithoutSpanOrWithNaNTheLevelIsDefined) {
  for (const auto& curve : {Curve::makePower(2), Curve::makeLinear(), Curve::makeGammaDimming()}) {
    // With a peak of 0 the minimum is 0 too, so there is no span to divide by. Level 0 is the
    // answer even for 100 nits, which lies above the peak and would otherwise be limited to 1.
    const LuminanceProfile dark(0, curve);
    EXPECT_EQ(dark.level(0), 0);
    EXPECT_EQ(dark.level(100), 0);
    EXPECT_EQ(LuminanceProfile(300, curve).level(std::numeric_limits<double>::quiet_NaN()), 0);
  }
  EXPECT_EQ(LuminanceProfile(300, Curve::makeLinear()).level(std::numeric_limits<double>::infinity()), 1);
}

TEST(LuminanceProfile, EqualityAndHashingFollowTheCurveCase) {
  EXPECT_EQ(Curve::makePower(2), Curve::makePower(2));
  EXPECT_NE(Curve::makePower(2), Curve::makePower(3));
  EXPECT_NE(Curve::makeLinear(), Curve::makeGammaDimming());
  // The exponent means nothing outside `power`.
  EXPECT_EQ((Curve{Curve::linear, 4}), Curve::makeLinear());
  // Curves that compare equal must hash alike, so an exponent that equality ignores may not enter
  // the hash either.
  const std::hash<LuminanceProfile> hash;
  EXPECT_EQ(hash(LuminanceProfile(300, Curve{Curve::linear, 4})), hash(LuminanceProfile(300, Curve::makeLinear())));
  EXPECT_NE(LuminanceProfile(300, Curve::makeLinear()), LuminanceProfile(400, Curve::makeLinear()));
}

// A true second argument gives 500 whatever the name says, as "XREAL One" shows. Otherwise the
// name is searched without regard to case, and an unrecognised one gets 300, marked as a fallback
// so it can be told from a model value.
TEST(LuminanceProfile, EstimatedPeakLuminance) {
  using E = LuminanceProfile::Estimate;
  EXPECT_EQ(LuminanceProfile::estimatedMaxNits("Studio Monitor", true), (E{500, MaxNitsSource::model}));
  EXPECT_EQ(LuminanceProfile::estimatedMaxNits("XREAL One", true), (E{500, MaxNitsSource::model}));
  EXPECT_EQ(LuminanceProfile::estimatedMaxNits("My xReAl Air 2", false), (E{600, MaxNitsSource::model}));
  EXPECT_EQ(LuminanceProfile::estimatedMaxNits("DELL U2720Q", false), (E{300, MaxNitsSource::fallback}));
}

}  // namespace
}  // namespace tarnivox
