// The arrangement service on an X server of the test's own, read back with xrandr.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Entities/Common/LogStore.hpp"
#include "Linux/RandR/RandRChange.hpp"
#include "RandRFixture.hpp"

namespace tarnivox {
namespace {

using testing::RandRFixture;

// Points into the caller's vector, or is null when no placement has the id. The result lasts only
// as long as that vector, so when a temporary is passed it has to be used within the same
// expression.
const DisplayPlacement* placementOf(const std::vector<DisplayPlacement>& placements, DisplayID id) {
  const auto found = std::find_if(placements.begin(), placements.end(), [id](const auto& p) { return p.id == id; });
  return found == placements.end() ? nullptr : &*found;
}

using RandRArrangementTest = RandRFixture;

// DUMMY0 is put away from the X origin so that screen coordinates and the service's coordinates
// differ. With the main display at 0, 0 the two would look alike and the conversion would go
// untested.
TEST_F(RandRArrangementTest, PlacementsAreRelativeToTheMainDisplay) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 0, 0));
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY0", "--pos", "1280x100", "--primary"}));
  auto world = open();
  ASSERT_TRUE(world.arrangement);
  const auto placements = world.arrangement->placements();
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_TRUE(placements[0].isMain);
  EXPECT_EQ(placements[0].frame, Rect(0, 0, 1024, 768));
  // On the X screen DUMMY1 stands at 0, 0 and DUMMY0 at 1280, 100, so relative to DUMMY0 it lies
  // at 0 - 1280 and 0 - 100.
  EXPECT_EQ(placements[1].frame, Rect(-1280, -100, 1280, 720));
  EXPECT_FALSE(placements[1].mirrorOf);
  EXPECT_FALSE(placements[1].physicalSizeMM);  // the dummy reports 0 mm
  EXPECT_EQ(placements[1].hardwareKey, world.repository->hardwareKey(placements[1].id));
}

// Requested places are relative to the main display and may be negative, while the X screen starts
// at 0, 0. Displays the request does not name have to shift as well.
TEST_F(RandRArrangementTest, MovingDisplaysShiftsTheScreenToStartAtZero) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  auto world = open();
  ASSERT_TRUE(world.arrangement);
  const auto dummy1 = RandRFixture::idOf(world, "DUMMY1");

  // The capture starts once the world is open, so the count below covers the first apply alone.
  ScopedLogCapture log;
  // Rounded, DUMMY1 goes to -1280, 49. Adding 1280 to each x puts it at 0 and DUMMY0 at 1280. No
  // shift is needed in y, because DUMMY0 still starts at 0 there.
  world.arrangement->apply({{dummy1, Point{-1280.4, 48.5}}});
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(0, 49, 1280, 720));  // halves away from zero
  EXPECT_EQ(listed("DUMMY0").geometry, Rect(1280, 0, 1024, 768));
  EXPECT_TRUE(listed("DUMMY0").primary);
  const auto screen = testing::listScreen(server);
  ASSERT_TRUE(screen);
  // The width is 1280 + 1024. The height is DUMMY1's bottom edge, 49 + 720 = 769, one row below
  // DUMMY0's 768.
  EXPECT_EQ(screen->width, 2304);
  EXPECT_EQ(screen->height, 769);
  EXPECT_EQ(placementOf(world.arrangement->placements(), dummy1)->frame, Rect(-1280, 49, 1280, 720));
  EXPECT_EQ(log.messages("Arrangement").size(), 1u);

  // Below DUMMY0: the screen grows first, then shrinks back when it comes home.
  world.arrangement->apply({{dummy1, Point{0, 768}}});
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(0, 768, 1280, 720));
  EXPECT_EQ(listed("DUMMY0").geometry, Rect(0, 0, 1024, 768));
  // Stacked, the width is that of the wider display, 1280, and the height is 768 + 720.
  EXPECT_EQ(testing::listScreen(server)->width, 1280);
  EXPECT_EQ(testing::listScreen(server)->height, 1488);
  world.arrangement->apply({{dummy1, Point{1024, 0}}}, false);
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(1024, 0, 1280, 720));
  EXPECT_EQ(testing::listScreen(server)->width, 2304);
  EXPECT_EQ(testing::listScreen(server)->height, 768);
}

TEST_F(RandRArrangementTest, TheDisplayMovedToTheOriginBecomesPrimary) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  auto world = open();
  ASSERT_TRUE(world.arrangement);
  const auto dummy0 = RandRFixture::idOf(world, "DUMMY0"), dummy1 = RandRFixture::idOf(world, "DUMMY1");
  // Shifted right by 1024, these are the places both displays already have on the X screen, so
  // what the request really changes is which of them is the main one.
  world.arrangement->apply({{dummy1, Point{0, 0}}, {dummy0, Point{-1024, 0}}});
  EXPECT_TRUE(listed("DUMMY1").primary);
  EXPECT_FALSE(listed("DUMMY0").primary);
  // The control belongs to the same open world, so it has to see the new primary without being
  // opened again.
  EXPECT_EQ(world.control->mainDisplay(), dummy1);
  const auto placements = world.arrangement->placements();
  EXPECT_EQ(placementOf(placements, dummy1)->frame, Rect(0, 0, 1280, 720));
  EXPECT_TRUE(placementOf(placements, dummy1)->isMain);
  EXPECT_EQ(placementOf(placements, dummy0)->frame, Rect(-1024, 0, 1024, 768));
}

TEST_F(RandRArrangementTest, AMirrorShowsTheMastersPlaceAndSizeUntilItStops) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  ASSERT_TRUE(enable("DUMMY2", 1280, 720, 2304, 0));
  auto world = open();
  ASSERT_TRUE(world.arrangement);
  const auto dummy0 = RandRFixture::idOf(world, "DUMMY0"), dummy1 = RandRFixture::idOf(world, "DUMMY1");

  world.arrangement->setMirror(dummy1, dummy0);
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(0, 0, 1024, 768));  // DUMMY1 has a 1024x768 mode
  EXPECT_EQ(listed("DUMMY0").geometry, Rect(0, 0, 1024, 768));
  EXPECT_TRUE(listed("DUMMY0").primary);
  auto placements = world.arrangement->placements();
  EXPECT_EQ(placementOf(placements, dummy1)->mirrorOf, dummy0);
  EXPECT_FALSE(placementOf(placements, dummy0)->mirrorOf);

  // Moving the master carries its mirror along.
  const auto dummy2 = RandRFixture::idOf(world, "DUMMY2");
  // The request leaves DUMMY1 out. As a mirror it has to stay at its master's place and size all
  // the same.
  world.arrangement->apply({{dummy0, Point{0, 0}}, {dummy2, Point{1024, 0}}});
  EXPECT_EQ(listed("DUMMY2").geometry, Rect(1024, 0, 1280, 720));
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(0, 0, 1024, 768));

  // Its place beside DUMMY0 is DUMMY2's now: it goes right of the others, at its own mode again.
  world.arrangement->setMirror(dummy1, std::nullopt);
  // DUMMY0 and DUMMY2 fill the row up to 1024 + 1280 = 2304, which is where DUMMY1 starts.
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(2304, 0, 1280, 720));
  placements = world.arrangement->placements();
  EXPECT_FALSE(placementOf(placements, dummy1)->mirrorOf);

  // A mirror made the other way round keeps its master. DUMMY0 offers no 1280x720: both show
  // 1024x768, and the desktop closes up where DUMMY0 stood.
  world.arrangement->setMirror(dummy0, dummy1);
  // DUMMY1 stood at 2304. Without DUMMY0's 1024 columns at the left, DUMMY2 goes from 1024 to 0
  // and the mirror pair from 2304 to 1280.
  EXPECT_EQ(listed("DUMMY0").geometry, Rect(1280, 0, 1024, 768));
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(1280, 0, 1024, 768));
  EXPECT_EQ(listed("DUMMY2").geometry, Rect(0, 0, 1280, 720));
  EXPECT_TRUE(listed("DUMMY1").primary);  // the main display's part follows the master
  placements = world.arrangement->placements();
  EXPECT_EQ(placementOf(placements, dummy0)->mirrorOf, dummy1);
  EXPECT_FALSE(placementOf(placements, dummy1)->mirrorOf);
}

// The steps are written by hand and given straight to runSteps, so that the refusal comes after a
// screen size, a CRTC and a primary step have each taken effect and need undoing.
TEST_F(RandRArrangementTest, ARefusedStepUndoesTheStepsBeforeIt) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  ASSERT_TRUE(enable("DUMMY2", 1280, 720, 2304, 0));
  ASSERT_TRUE(server.defineMode(1152, 648));
  ASSERT_TRUE(server.xrandr({"--addmode", "DUMMY3", "1152x648"}));  // a mode DUMMY2 lacks
  auto world = open();
  const auto screen = world.repository->read();
  ASSERT_TRUE(screen);
  const auto* dummy1 = screen->crtc(RandRFixture::idOf(world, "DUMMY1"));
  const auto* dummy2 = screen->crtc(RandRFixture::idOf(world, "DUMMY2"));
  ASSERT_TRUE(dummy1 && dummy2);
  // The server assigns mode ids, so the mode is looked up by name. The state's table is not
  // limited to DUMMY2's modes, which is why the id can be found although that output does not
  // offer it.
  const auto lacking = std::find_if(screen->state.modes.begin(), screen->state.modes.end(),
                                    [](const auto& entry) { return entry.second.name == "1152x648"; });
  ASSERT_NE(lacking, screen->state.modes.end());

  // The first three steps are valid: a 4000x1000 screen holds DUMMY1 at 2000, 200, whose far
  // corner is 3280, 920. The fourth sets DUMMY2 to the mode its output lacks.
  const std::vector<RandRStep> steps{
      {RandRStep::Kind::screenSize, 0, {}, 4000, 1000, 0},
      {RandRStep::Kind::crtc, dummy1->id,
       RandRLayout::setting(screen->state, dummy1->mode, 2000, 200, RandRRotation::rotate0, dummy1->outputs), 0, 0, 0},
      {RandRStep::Kind::primary, 0, {}, 0, 0, screen->state.output(dummy1->outputs.front())->id},
      {RandRStep::Kind::crtc, dummy2->id,
       RandRLayout::setting(screen->state, lacking->first, 0, 0, RandRRotation::rotate0, dummy2->outputs), 0, 0, 0},
  };
  const auto refusal = runSteps(*world.connection, screen->state, steps);
  ASSERT_TRUE(refusal);
  EXPECT_GT(*refusal, 0);  // the server's own error
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(1024, 0, 1280, 720));
  EXPECT_FALSE(listed("DUMMY1").primary);
  EXPECT_TRUE(listed("DUMMY0").primary);
  EXPECT_EQ(listed("DUMMY2").geometry, Rect(2304, 0, 1280, 720));
  // The screen is back from 4000x1000 to the size that held all three displays: 2304 + 1280 wide
  // and 768 high.
  EXPECT_EQ(testing::listScreen(server)->width, 3584);
  EXPECT_EQ(testing::listScreen(server)->height, 768);

  // Through the service, a refusal is its configuration error with that status.
  ScopedLogCapture log;
  // Caught by hand so that the error's code can be checked; the ADD_FAILURE makes the test fail if
  // nothing is thrown.
  try {
    world.arrangement->apply({{RandRFixture::idOf(world, "DUMMY2"), Point{40000, 0}}});
    ADD_FAILURE() << "moved past what X can place";
  } catch (const DisplayArrangementError& error) {
    EXPECT_EQ(error.code(), RandRStatus::outsideScreen);
  }
  // A refused request logs one message, just as a successful one does.
  EXPECT_EQ(log.messages("Arrangement").size(), 1u);
  EXPECT_EQ(listed("DUMMY2").geometry, Rect(2304, 0, 1280, 720));
}

}  // namespace
}  // namespace tarnivox
