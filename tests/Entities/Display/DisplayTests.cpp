/*
 * Checks DisplayMode and Display as plain values: what they report, when two are equal and whether
 * they can serve as hash keys. Modes come first, because a display's equality includes its current
 * mode. Most cases change one property of an otherwise identical value, so a failure points to
 * that property.
 */
#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/DisplayMode.hpp"

namespace tarnivox {
namespace {

// The defaults give every mode the same rate and id, so a test names just what it varies.
DisplayMode mode(std::int64_t w, std::int64_t h, std::int64_t pw, std::int64_t ph, double hz = 60, std::int32_t id = 1) {
  return {id, w, h, pw, ph, hz, true};
}

TEST(DisplayModeTests, HiDPILooksAtWidthsOnly) {
  struct Case {
    DisplayMode mode;
    bool hiDPI;
  };
  const Case cases[] = {
      {mode(1512, 982, 3024, 1964), true},
      {mode(1920, 1080, 1920, 1080), false},
      {mode(1920, 1080, 1920, 2160), false},  // taller pixels, same width
      {mode(1919, 1080, 1920, 1080), true},   // one pixel is enough
      {mode(1920, 1080, 1280, 720), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.mode.isHiDPI(), c.hiDPI) << c.mode.width << "x" << c.mode.pixelWidth;
}

TEST(DisplayModeTests, RatesOf60And5994AreDifferentValues) {
  const auto a = mode(1920, 1080, 1920, 1080, 60.0, 1);
  const auto b = mode(1920, 1080, 1920, 1080, 59.94, 2);
  EXPECT_NE(a, b);
  // Differs from a in the id alone, so the id takes part in equality as well.
  auto c = a;
  c.id = 2;
  EXPECT_NE(a, c);
}

// 0.0 and -0.0 compare equal but have different bit patterns. A hash taken from the raw bits would
// break the rule that equal keys hash alike, which unordered containers rely on.
TEST(DisplayModeTests, SignedZeroRatesAreEqualAndHashAlike) {
  const auto a = mode(800, 600, 800, 600, 0.0);
  const auto b = mode(800, 600, 800, 600, -0.0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<DisplayMode>{}(a), std::hash<DisplayMode>{}(b));
}

TEST(DisplayTests, MissingSystemNameTakesTheShownName) {
  const Display display(7, "Студия", false, std::nullopt, false, std::nullopt, false, false);
  EXPECT_EQ(display.systemName(), "Студия");
  const Display named(7, "Мой монитор", false, std::nullopt, false, std::string("DELL U2720Q"), false, false);
  EXPECT_EQ(named.systemName(), "DELL U2720Q");
  EXPECT_EQ(named.name(), "Мой монитор");
}

TEST(DisplayTests, FieldsAreKeptInOrder) {
  const Display display(42, "Встроенный дисплей", true, mode(1512, 982, 3024, 1964), true, std::nullopt, true, true);
  EXPECT_EQ(display.id(), 42u);
  EXPECT_TRUE(display.isBuiltIn());
  // Stops the test here if the mode is missing, because the next check dereferences it.
  ASSERT_TRUE(display.currentMode().has_value());
  EXPECT_EQ(display.currentMode()->pixelWidth, 3024);
  EXPECT_TRUE(display.isNameFallback());
  EXPECT_TRUE(display.isSidecar());
  EXPECT_TRUE(display.isAsleep());
}

TEST(DisplayTests, EqualityCoversEveryFieldAndTheCurrentMode) {
  const Display awake(1, "A", false, mode(1920, 1080, 1920, 1080), false, std::nullopt, false, false);
  const Display asleep(1, "A", false, mode(1920, 1080, 1920, 1080), false, std::nullopt, false, true);
  EXPECT_NE(awake, asleep);
  EXPECT_EQ(awake.id(), asleep.id());  // one item in a list keyed by id

  const Display noMode(1, "A", false, std::nullopt, false, std::nullopt, false, false);
  // Only the rate differs, 50 against 60 Hz.
  const Display otherMode(1, "A", false, mode(1920, 1080, 1920, 1080, 50), false, std::nullopt, false, false);
  EXPECT_NE(awake, noMode);
  EXPECT_NE(awake, otherMode);
  // A missing system name is filled with the shown name, so leaving it out equals passing "A"
  // explicitly.
  EXPECT_EQ(noMode, Display(1, "A", false, std::nullopt, false, std::string("A"), false, false));

  // Three values go in and two stay: the copy of awake is a duplicate, while noMode differs by its
  // missing mode.
  std::unordered_set<Display> set{awake, Display(awake), noMode};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace tarnivox
