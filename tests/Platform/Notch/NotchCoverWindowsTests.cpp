/*
 * Checks the black band that covers the strip beside a display's notch. Each test calls cover()
 * with a set of display numbers on a simulated desk, then inspects the band's window or the
 * server's window list. cover() takes the whole wanted set each time, so a display left out loses
 * its band, and a repeated call picks up changes of the desk.
 */
#include <gtest/gtest.h>

#include "Platform/Notch/NotchCoverWindows.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

// Display 1 has a 32-point inset, display 2 no notch at all, and display 3 a notch entry whose
// inset is 0.
constexpr const char* notchedDesk = R"({"displays": [
  {"id": 1, "builtIn": true, "screenName": "Panel", "notch": {"leftAreaWidth": 655, "rightAreaWidth": 655, "safeAreaTop": 32},
   "modes": [{"id": 1, "width": 1512, "height": 982}]},
  {"id": 2, "origin": [1512, 0], "screenName": "Monitor", "modes": [{"id": 2, "width": 1920, "height": 1080}]},
  {"id": 3, "origin": [0, 982], "screenName": "Flat", "notch": {"leftAreaWidth": 10, "rightAreaWidth": 10, "safeAreaTop": 0},
   "modes": [{"id": 3, "width": 1512, "height": 982}]}
]})";

class NotchCover : public ::testing::Test {
 protected:
  // Declared in the order they depend on each other: the server needs the desk, the windows need
  // the server.
  DeskState desk{DeskFile::parse(notchedDesk, "/tmp")};
  WindowServer server{desk};
  NotchCoverWindows notch{server};
};

TEST_F(NotchCover, BandSpansTheScreenWidthAtTheTopEdgeAsTallAsTheInset) {
  notch.cover({1});
  const auto* band = notch.window(1);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->frame(), Rect(0, 0, 1512, 32));
  EXPECT_TRUE(band->isOnScreen());
  EXPECT_EQ(band->level(), 23);
  EXPECT_EQ(band->collectionBehavior(), 81u);
  EXPECT_EQ(band->animationBehavior(), AnimationBehavior::none);
  EXPECT_TRUE(band->ignoresMouseEvents());
  EXPECT_TRUE(band->isOpaque());
  EXPECT_FALSE(band->hasShadow());
  EXPECT_EQ(band->backgroundColor(), QColor(Qt::black));
}

TEST_F(NotchCover, ScreensWithoutAnInsetOrAScreenGetNoBand) {
  // No notch, an inset of 0 and a number that is on no desk: each is passed over without an error.
  notch.cover({2, 3, 9});
  EXPECT_TRUE(server.windows().empty());
}

TEST_F(NotchCover, BandGoesWhenTheVisibleFrameReachesTheTop) {
  notch.cover({1});
  desk.modify([](Desk& live, auto&) { live.menuBar.hidden = true; });
  notch.cover({1});
  EXPECT_EQ(notch.window(1), nullptr);
  EXPECT_TRUE(server.windows().empty());
}

TEST_F(NotchCover, SameSetAgainReplacesTheBandAndTheEmptySetClosesIt) {
  notch.cover({1});
  const auto* band = notch.window(1);
  desk.modify([](Desk& live, auto&) { live.display(1)->origin = {-1512, 0}; });
  notch.cover({1});
  // The window object stays the same and only its frame follows the display, here from x = 0 to x
  // = −1512.
  EXPECT_EQ(notch.window(1), band);
  EXPECT_EQ(band->frame(), Rect(-1512, 0, 1512, 32));
  EXPECT_EQ(server.windows().size(), 1u);
  notch.cover({});
  EXPECT_TRUE(server.windows().empty());
}

}  // namespace
}  // namespace tarnivox
