/*
 * Checks how a frame, an area and a point are matched against a list of screens. The screen list
 * is passed in on each call, so results depend on the arguments alone. Choosing a screen for a
 * frame falls back step by step and fails only on an empty list, while looking up a point has no
 * fallback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "System/WindowServer/RealScreens.hpp"

namespace tarnivox {
namespace {

// Two real screens side by side: 2560 × 1440 with a 30-point panel at its top, and 1920 × 1080.
const std::vector<RealScreens::Screen> twoScreens{
    {Rect(0, 0, 2560, 1440), Rect(0, 30, 2560, 1410)},
    {Rect(2560, 0, 1920, 1080), Rect(2560, 0, 1920, 1080)},
};

TEST(RealScreens, AFrameIsShownOnTheScreenHoldingItsCentreElseTheOneItOverlapsMostElseTheFirst) {
  struct Case {
    std::string name;
    Rect frame;
    Rect screen;
  };
  // Centres decide first: 2000 + 320 = 2320 lies left of 2560, 2300 + 320 = 2620 does not. In the
  // fourth case the centre, 4720, is past the right end at 4480, but 80 points still overlap the
  // second screen.
  const std::vector<Case> cases{
      {"centre on the first", Rect(2000, 0, 640, 90), Rect(0, 0, 2560, 1440)},
      {"centre on the second", Rect(2300, 0, 640, 90), Rect(2560, 0, 1920, 1080)},
      {"centre off both, mostly on the first", Rect(2496, 1400, 40, 90), Rect(0, 0, 2560, 1440)},
      {"centre off both, mostly on the second", Rect(4400, 0, 640, 90), Rect(2560, 0, 1920, 1080)},
      {"off every screen", Rect(9000, 9000, 640, 90), Rect(0, 0, 2560, 1440)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto screen = RealScreens::holding(c.frame, twoScreens);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->frame, c.screen);
  }
  EXPECT_FALSE(RealScreens::holding(Rect(0, 0, 10, 10), {}));
}

TEST(RealScreens, AFrameIsMovedAsLittleAsItTakesToLieInsideTheArea) {
  struct Case {
    std::string name;
    Rect frame;
    Rect kept;
  };
  const Rect area(0, 0, 2560, 1440);
  // The limits follow from the sizes: 2560 − 640 = 1920 across and 1440 − 90 = 1350 down.
  const std::vector<Case> cases{
      {"inside already", Rect(436, 0, 640, 90), Rect(436, 0, 640, 90)},
      {"beyond the right edge", Rect(2496, 24, 640, 90), Rect(1920, 24, 640, 90)},
      {"wholly beyond it", Rect(4072, 24, 640, 90), Rect(1920, 24, 640, 90)},
      {"beyond the left and top edges", Rect(-100, -20, 640, 90), Rect(0, 0, 640, 90)},
      {"below the bottom edge", Rect(10, 1400, 640, 90), Rect(10, 1350, 640, 90)},
      {"wider than the area keeps its left edge on the area's", Rect(500, 0, 3000, 90), Rect(0, 0, 3000, 90)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RealScreens::keptInside(c.frame, area), c.kept);
  }
}

// Right and bottom edges are exclusive, so x = 2560 belongs to the second screen only.
TEST(RealScreens, ThePointerFindsTheScreenUnderIt) {
  EXPECT_EQ(RealScreens::under({2559, 10}, twoScreens).value().frame, Rect(0, 0, 2560, 1440));
  EXPECT_EQ(RealScreens::under({2560, 10}, twoScreens).value().frame, Rect(2560, 0, 1920, 1080));
  EXPECT_FALSE(RealScreens::under({3000, 1200}, twoScreens));
}

}  // namespace
}  // namespace tarnivox
