/*
 * Dims screens with black windows and checks them through the window server. Each call to show
 * gives the full set of displays with their factors: a window is kept or made for a listed display
 * that has a screen and placed where that screen is now, and the others lose theirs.
 */
#include <gtest/gtest.h>

#include "BrightnessTestDesk.hpp"
#include "Platform/Brightness/DimmingOverlays.hpp"

namespace tarnivox {
namespace {

class Overlays : public ::testing::Test {
 protected:
  DeskState desk{testing::brightnessDesk()};
  WindowServer server{desk};
  DimmingOverlays overlays{server};
};

TEST_F(Overlays, OverlayIsABlackClickThroughWindowOverTheScreen) {
  overlays.show({{2, 0.1f}});
  const auto* window = overlays.window(2);
  ASSERT_NE(window, nullptr);
  // The window's alpha is what the factor leaves out: 1 - 0.1 = 0.9.
  EXPECT_NEAR(window->alphaValue(), 0.9, 1e-6);
  EXPECT_EQ(window->frame(), Rect(1512, 0, 1920, 1080));
  EXPECT_EQ(window->level(), 1000);
  EXPECT_EQ(window->collectionBehavior(), 337u);
  EXPECT_EQ(window->animationBehavior(), AnimationBehavior::none);
  EXPECT_TRUE(window->ignoresMouseEvents());
  EXPECT_FALSE(window->isOpaque());
  EXPECT_FALSE(window->hasShadow());
  EXPECT_EQ(window->backgroundColor(), QColor(Qt::black));
  EXPECT_TRUE(window->isOnScreen());
  EXPECT_FALSE(window->isExcludedFromCapture());
  // The cast only makes the pointer types match for the comparison; the overlay itself does show
  // up in a capture of the area.
  EXPECT_EQ(server.capturedWindows(Rect(1512, 0, 10, 10)), std::vector<ServerWindow*>{const_cast<ServerWindow*>(window)});
}

TEST_F(Overlays, SameDisplayAgainReusesItsWindowAndFollowsTheScreen) {
  overlays.show({{2, 0.5f}});
  const auto* first = overlays.window(2);
  desk.modify([](Desk& live, auto&) { live.display(2)->origin = {0, 1200}; });
  overlays.show({{2, 1.0f}});
  EXPECT_EQ(overlays.window(2), first);
  EXPECT_EQ(first->frame(), Rect(0, 1200, 1920, 1080));
  EXPECT_EQ(first->alphaValue(), 0);  // a factor of 1 leaves a transparent window
  EXPECT_EQ(server.windows().size(), 1u);
}

TEST_F(Overlays, DisplaysLeftOutOrWithoutAScreenLoseTheirOverlay) {
  overlays.show({{2, 0.5f}, {3, 0.5f}});
  desk.modify([](Desk& live, auto&) { live.display(3)->enabled = false; });
  // Three ways to have no overlay: 2 is left out, 3 is listed but disabled, and 77 was never on
  // the desk.
  overlays.show({{3, 0.5f}, {77, 0.5f}});
  EXPECT_EQ(overlays.window(2), nullptr);
  EXPECT_EQ(overlays.window(3), nullptr);
  EXPECT_EQ(overlays.window(77), nullptr);
  EXPECT_TRUE(server.windows().empty());
  overlays.show({{4, 0.5f}});
  overlays.show({});
  EXPECT_TRUE(server.windows().empty());
}

}  // namespace
}  // namespace tarnivox
