// Where the floating control panel is pinned and how it hangs from its corner.
#include <gtest/gtest.h>

#include "Entities/Panel/FloatingPanelPlacement.hpp"

namespace tarnivox {
namespace {

using Screen = FloatingPanelPlacement::Screen;

// A main screen with a 25-point menu bar, and a secondary one to its right with its own.
const std::vector<Screen> kScreens = {
    {Rect(0, 0, 1920, 1080), Rect(0, 25, 1920, 990)},
    {Rect(1920, 0, 2560, 1440), Rect(1920, 25, 2560, 1415)},
};

// The anchor is the corner at the largest x and smallest y of the visible frame, moved 10 points
// inwards: 1920 + 2560 - 10 = 4470 and 25 + 10 = 35. A screen owns its minimum edges but not its
// maximum ones, so x = 1920 belongs to the secondary screen alone. A pointer on no screen falls
// back to the first in the list.
TEST(FloatingPanelPlacement, PinsTheCornerInsideTheVisibleFrameOfTheScreenUnderThePointer) {
  struct Case {
    const char* what;
    Point pointer;
    std::optional<Point> anchor;
  };
  const std::vector<Case> cases = {
      {"on the secondary screen", {3000, 700}, Point{4470, 35}},
      {"on the main screen", {100, 100}, Point{1910, 35}},
      {"on the shared edge: the screen whose min edge it is", {1920, 500}, Point{4470, 35}},
      {"just left of the shared edge", {1919.5, 500}, Point{1910, 35}},
      {"below the main screen but left of the secondary: off every screen, the main one", {500, 1200}, Point{1910, 35}},
      {"at a max edge only: off every screen", {4480, 1440}, Point{1910, 35}},
      {"far outside: the main screen", {-5000, -5000}, Point{1910, 35}},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatingPanelPlacement::anchor(kScreens, c.pointer), c.anchor) << c.what;
  // With no screens there is nothing to fall back to, so the result is empty.
  EXPECT_EQ(FloatingPanelPlacement::anchor({}, {0, 0}), std::nullopt);
}

// Growth goes left and down while the anchored corner stays put: a width of 360 starts at 4470 -
// 360 = 4110.
TEST(FloatingPanelPlacement, ThePanelHangsFromItsCornerAsItsContentGrows) {
  const auto anchor = FloatingPanelPlacement::anchor(kScreens, {3000, 700});
  ASSERT_TRUE(anchor);
  const auto frame = FloatingPanelPlacement::frame(*anchor, {360, 500});
  EXPECT_EQ(frame, Rect(4110, 35, 360, 500));
  const auto taller = FloatingPanelPlacement::frame(*anchor, {360, 600});
  EXPECT_EQ(taller, Rect(4110, 35, 360, 600));
  EXPECT_EQ((Point{taller.maxX(), taller.minY()}), *anchor);
  const auto wider = FloatingPanelPlacement::frame(*anchor, {400, 300});
  EXPECT_EQ((Point{wider.maxX(), wider.minY()}), *anchor);
}

}  // namespace
}  // namespace tarnivox
