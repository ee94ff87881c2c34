/*
 * Checks how a set of display frames is closed up into a layout where displays share edges, given
 * the id of the main one. Each case lists frames and the origins expected back, so a display that
 * should stay put is checked as strictly as one that should move.
 */
#include <gtest/gtest.h>

#include "Entities/Arrangement/DesktopSettling.hpp"

namespace tarnivox {
namespace {

using Arrangement::SettlingDisplay;

TEST(DesktopSettling, DisplaysCloseUpAroundTheMainDisplayAndTheMovedOnesGiveWay) {
  struct Case {
    const char* name;
    std::vector<SettlingDisplay> displays;
    DisplayID main;
    std::map<DisplayID, Point> origins;
  };
  // A third value of true marks a display as moved by the change. In the overlap case, going down
  // costs 1080 and going sideways 1920, so display 2 lands at y 1080. In the corner case, one
  // point up to 1439 is enough to share an edge.
  const std::vector<Case> cases{
      {"edge to edge already: nothing moves",
       {{1, {0, 0, 2560, 1440}}, {2, {2560, 0, 1920, 1080}}, {3, {-1920, 300, 1920, 1080}}},
       1,
       {{1, {0, 0}}, {2, {2560, 0}}, {3, {-1920, 300}}}},
      {"a display left of the main one shrank: it closes up, the main display stays",
       {{2, {-1920, 0, 1600, 900}}, {1, {0, 0, 2560, 1440}}, {3, {2560, 0, 1920, 1080}}},
       1,
       {{1, {0, 0}}, {2, {-1600, 0}}, {3, {2560, 0}}}},
      {"a chain: the second display of a row is held by the first once that is placed",
       {{3, {4160, 0, 1920, 1080}}, {2, {2560, 0, 1600, 900}}, {1, {0, 0, 2560, 1440}}},
       1,
       {{1, {0, 0}}, {2, {2560, 0}}, {3, {4160, 0}}}},
      {"two overlap: the one the change moved gives way, the shortest way (under the other)",
       {{1, {0, 0, 2560, 1440}}, {2, {2560, 0, 1920, 1080}, true}, {3, {2560, 0, 1920, 1080}}},
       1,
       {{1, {0, 0}}, {2, {2560, 1080}}, {3, {2560, 0}}}},
      {"touching at a corner only does not hold: it moves the shortest way to an edge",
       {{1, {0, 0, 2560, 1440}}, {2, {2560, 1440, 1280, 720}}},
       1,
       {{1, {0, 0}}, {2, {2560, 1439}}}},
      {"without that main display, the first keeps its place",
       {{5, {100, 100, 800, 600}}, {6, {2000, 100, 800, 600}}},
       9,
       {{5, {100, 100}}, {6, {900, 100}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto origins = Arrangement::settled(c.displays, c.main);
    // Equal sizes, with each expected id found below, rule out extra displays in the result.
    ASSERT_EQ(origins.size(), c.origins.size());
    for (const auto& [id, origin] : c.origins) {
      ASSERT_TRUE(origins.contains(id)) << id;
      EXPECT_EQ(origins.at(id), origin) << id << " at " << origins.at(id).x << "," << origins.at(id).y;
    }
  }
  EXPECT_TRUE(Arrangement::settled({}, 1).empty());
}

}  // namespace
}  // namespace tarnivox
