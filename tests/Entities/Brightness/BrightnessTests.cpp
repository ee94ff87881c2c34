/*
 * Tests the brightness value type and the rules built on it. Brightness limits its input on
 * construction, so the dimming formulas can rely on a level from 0 to 1. BrightnessBackend decides
 * which mechanism drives a display, and that choice in turn determines whether DeepDim applies.
 * GammaDimming and DeepDim both turn a level into a multiplier, but in opposite directions: a
 * higher level brightens the first and darkens the second.
 */
#include <cmath>
#include <limits>
#include <unordered_set>

#include <gtest/gtest.h>

#include "Entities/Brightness/Brightness.hpp"
#include "Entities/Brightness/BrightnessBackend.hpp"
#include "Entities/Brightness/DeepDim.hpp"
#include "Entities/Brightness/GammaDimming.hpp"

namespace tarnivox {
namespace {

TEST(Brightness, LimitsEveryValueIntoTheUnitRange) {
  struct Case {
    float input;
    float expected;
  };
  for (const auto& c : {Case{std::numeric_limits<float>::quiet_NaN(), 0}, Case{-0.2f, 0}, Case{1.5f, 1},
                        Case{-0.0f, 0}, Case{0.25f, 0.25f}, Case{std::numeric_limits<float>::infinity(), 1},
                        Case{-std::numeric_limits<float>::infinity(), 0}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Brightness(c.input).value(), c.expected);
  }
  // Negative zero compares equal to zero, so the table above cannot tell them apart; only the sign
  // bit shows that it was normalised.
  EXPECT_FALSE(std::signbit(Brightness(-0.0f).value()));
}

// A normal key moves on a grid of 1/16 and a fine one on a grid of 1/64. A level between grid
// points goes to the neighbouring point, not a full step away: 0.53 is 8.48 sixteenths, so up
// gives 9/16 = 0.5625 and down gives 8/16 = 0.5. At 0 and 1 the level stays put.
TEST(Brightness, KeyStepsMoveToTheNextGridPoint) {
  struct Case {
    float from;
    bool up;
    bool fine;
    float expected;
  };
  for (const auto& c : {Case{0.5f, true, false, 0.5625f}, Case{0.53f, true, false, 0.5625f},
                        Case{0.5f, false, false, 0.4375f}, Case{0.5f, true, true, 0.515625f},
                        Case{0.53f, false, false, 0.5f}, Case{1, true, false, 1}, Case{0, false, false, 0},
                        Case{0, false, true, 0}, Case{1, true, true, 1},
                        // Within 0.001 of a step of a grid point counts as on it: one full step.
                        Case{0.5f + 0.0004f / 16, true, false, 0.5625f},
                        Case{0.5f - 0.0004f / 16, false, false, 0.4375f}}) {
    SCOPED_TRACE(testing::Message() << c.from << (c.up ? " up" : " down") << (c.fine ? " fine" : ""));
    EXPECT_EQ(Brightness(c.from).stepped(c.up, c.fine).value(), c.expected);
  }
}

// Zero and negative zero must land in one entry, which the normalisation in the constructor makes
// possible.
TEST(Brightness, EqualLevelsHashAlike) {
  std::unordered_set<Brightness> levels{Brightness(0), Brightness(-0.0f), Brightness(0.5f), Brightness(0.5f)};
  EXPECT_EQ(levels.size(), 2u);
}

// The arguments are hardware support, the DDC probe result and the virtual flag. The virtual flag
// beats the others and yields no backend. An empty probe means there is no answer yet, which gives
// pending instead of settling on software too early; with hardware support the probe is not
// needed.
TEST(BrightnessBackend, RoutesByVirtualThenHardwareThenDDCProbe) {
  using B = BrightnessBackend;
  EXPECT_EQ(B::route(true, true, true), std::nullopt);
  EXPECT_EQ(B::route(true, std::nullopt, false), B::hardware);
  EXPECT_EQ(B::route(true, false, false), B::hardware);
  EXPECT_EQ(B::route(false, std::nullopt, false), B::pending);
  EXPECT_EQ(B::route(false, true, false), B::ddc);
  EXPECT_EQ(B::route(false, false, false), B::software);
}

TEST(BrightnessBackend, SoftwareKeysFollowTheOnlineDisplaysInOrder) {
  using B = BrightnessBackend;
  const std::set<std::string> remembered{"1-2-3", "4-5-6", "7-8-9"};
  // An empty online list says nothing about the displays, so the remembered keys must survive it
  // unchanged.
  EXPECT_EQ(B::softwareKeys(remembered, {}), remembered);
  const std::vector<B::OnlineRoute> online{
      {"1-2-3", B::hardware}, {"4-5-6", B::pending}, {"10-11-12", B::software},
      {"13-14-15", B::software}, {"13-14-15", B::ddc}, {"7-8-9", std::nullopt},
  };
  // 1-2-3 and 7-8-9 lose their keys, the pending 4-5-6 keeps its, a key first software then ddc ends removed.
  EXPECT_EQ(B::softwareKeys(remembered, online), (std::set<std::string>{"4-5-6", "10-11-12"}));
}

TEST(GammaDimming, MultiplierKeepsTheFloorAtLevelZero) {
  EXPECT_FLOAT_EQ(GammaDimming::multiplier(Brightness(0)), 0.1f);
  EXPECT_FLOAT_EQ(GammaDimming::multiplier(Brightness(0.5f)), 0.55f);
  EXPECT_FLOAT_EQ(GammaDimming::multiplier(Brightness(1)), 1.0f);
  // Each entry is multiplied by 0.1 + 0.9 × 0.5 = 0.55 and not limited afterwards: the input 2
  // becomes 1.1.
  const auto scaled = GammaDimming::scaled({0, 0.5f, 1, 2}, Brightness(0.5f));
  ASSERT_EQ(scaled.size(), 4u);
  EXPECT_FLOAT_EQ(scaled[0], 0);
  EXPECT_FLOAT_EQ(scaled[1], 0.275f);
  EXPECT_FLOAT_EQ(scaled[2], 0.55f);
  EXPECT_FLOAT_EQ(scaled[3], 1.1f);
  EXPECT_TRUE(GammaDimming::scaled({}, Brightness(0.5f)).empty());
}

TEST(DeepDim, MultiplierAndTheBackendsItAppliesTo) {
  // 1 − 0.97 × 1 in single precision: 0.03 within its rounding.
  EXPECT_NEAR(DeepDim::multiplier(Brightness(1)), DeepDim::floor, 1e-7);
  // Here the value is a depth, not a brightness: 1 − 0.97 × 0.5 = 0.515, and depth 0 leaves the
  // picture unchanged.
  EXPECT_FLOAT_EQ(DeepDim::multiplier(Brightness(0.5f)), 0.515f);
  EXPECT_FLOAT_EQ(DeepDim::multiplier(Brightness(0)), 1.0f);
  EXPECT_TRUE(DeepDim::applies(BrightnessBackend::hardware));
  EXPECT_TRUE(DeepDim::applies(BrightnessBackend::ddc));
  EXPECT_FALSE(DeepDim::applies(BrightnessBackend::software));
  EXPECT_FALSE(DeepDim::applies(BrightnessBackend::pending));
  EXPECT_FALSE(DeepDim::applies(std::nullopt));
}

// At depth 0 only a down key can enter, and only with permission and a level of at most 0.005; a
// NaN level fails that test. Once the depth is above 0, the level and the permission no longer
// matter, so the user can always get back out. An empty result means no deep dimming step, whereas
// 0 means that the mode has just been left.
TEST(DeepDim, KeysEnterDeepenLightenAndLeave) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    bool up;
    bool fine;
    float level;
    float deep;
    bool canEnter;
    std::optional<float> expected;
  };
  for (const auto& c : {
           Case{"down enters at the entry level", false, false, 0.005f, 0, true, 1.0f / 16},
           Case{"fine down enters one fine step", false, true, 0.0f, 0, true, 1.0f / 64},
           Case{"above the entry level", false, false, 0.006f, 0, true, std::nullopt},
           Case{"entering not allowed", false, false, 0.0f, 0, false, std::nullopt},
           Case{"up at depth 0", true, false, 0.0f, 0, true, std::nullopt},
           Case{"unreadable level", false, false, nan, 0, true, std::nullopt},
           Case{"up leaves the first step", true, false, 0.5f, 1.0f / 16, false, 0.0f},
           Case{"down deepens", false, false, 0.5f, 1.0f / 16, false, 2.0f / 16},
           Case{"down at the deepest stays", false, false, 0.0f, 1, true, 1.0f},
       }) {
    SCOPED_TRACE(c.name);
    const auto result = DeepDim::next(c.up, c.fine, c.level, Brightness(c.deep), c.canEnter);
    // Stops the test on a mismatch, so the value is compared only when both sides have one.
    ASSERT_EQ(result.has_value(), c.expected.has_value());
    if (result) { EXPECT_EQ(result->value(), *c.expected); }
  }
}

}  // namespace
}  // namespace tarnivox
