#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Entities/Common/LogStore.hpp"
#include "Linux/RandR/RandRChange.hpp"
#include "RandRFixture.hpp"

namespace tarnivox {
namespace {

using testing::RandRFixture;

RandRCrtcSetting at(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height, std::uint32_t output,
                    std::uint32_t mode = 7) {
  return RandRCrtcSetting{mode, x, y, RandRRotation::rotate0, {output}, width, height};
}

const DisplayPlacement* placementOf(const std::vector<DisplayPlacement>& placements, DisplayID id) {
  const auto found = std::find_if(placements.begin(), placements.end(), [id](const auto& p) { return p.id == id; });
  return found == placements.end() ? nullptr : &*found;
}

// --- The step sequence, without a server ---

TEST(RandRPlanTest, TheScreenGrowsBeforeACrtcMovesPastItsEdgeAndShrinksAfter) {
  RandRLayout from;
  from.crtcs = {{1, at(0, 0, 1024, 768, 10)}, {2, at(1024, 0, 1280, 720, 11)}};
  from.width = 2304;
  from.height = 768;
  auto to = from;
  to.width = to.height = 0;                 // the smallest screen that holds them
  to.crtcs[2] = at(0, 768, 1280, 720, 11);  // below the first: narrower and taller
  const auto plan = planChange(from, to, 64, 64, 8192, 8192);
  ASSERT_FALSE(plan.refusal);
  const std::vector<RandRStep> expected{
      {RandRStep::Kind::screenSize, 0, {}, 2304, 1488, 0},
      {RandRStep::Kind::crtc, 2, at(0, 768, 1280, 720, 11), 0, 0, 0},
      {RandRStep::Kind::screenSize, 0, {}, 1280, 1488, 0},
  };
  EXPECT_EQ(plan.steps, expected);
}

TEST(RandRPlanTest, CrtcsGoOffFirstAndThePrimaryFollowsLast) {
  RandRLayout from;
  from.crtcs = {{1, at(0, 0, 1024, 768, 10)}, {2, at(1024, 0, 1280, 720, 11)}, {3, RandRCrtcSetting{}}};
  from.width = 2304;
  from.height = 768;
  from.primary = 11;
  auto to = from;
  to.width = to.height = 0;
  to.crtcs[2] = RandRCrtcSetting{};
  to.crtcs[3] = at(1024, 0, 640, 480, 12);
  to.primary = 10;
  const auto plan = planChange(from, to, 64, 64, 8192, 8192);
  ASSERT_FALSE(plan.refusal);
  ASSERT_EQ(plan.steps.size(), 4u);
  EXPECT_EQ(plan.steps[0], (RandRStep{RandRStep::Kind::crtc, 2, RandRCrtcSetting{}, 0, 0, 0}));
  EXPECT_EQ(plan.steps[1].crtc, 3u);
  EXPECT_EQ(plan.steps[2], (RandRStep{RandRStep::Kind::screenSize, 0, {}, 1664, 768, 0}));
  EXPECT_EQ(plan.steps[3], (RandRStep{RandRStep::Kind::primary, 0, {}, 0, 0, 10}));
}

TEST(RandRPlanTest, PlacesTheServerCannotHoldAreRefusedBeforeAnyStep) {
  RandRLayout from;
  from.crtcs = {{1, at(0, 0, 1024, 768, 10)}};
  from.width = 1024;
  from.height = 768;
  for (const auto& place : {at(8000, 0, 1024, 768, 10), at(-10, 0, 1024, 768, 10), at(0, 40000, 1024, 768, 10)}) {
    auto to = from;
    to.width = to.height = 0;
    to.crtcs[1] = place;
    const auto plan = planChange(from, to, 64, 64, 8192, 8192);
    EXPECT_EQ(plan.refusal, RandRStatus::outsideScreen) << place.x << "," << place.y;
    EXPECT_TRUE(plan.steps.empty());
  }
  // A quarter turn swaps the sides the screen must hold.
  auto turned = from;
  turned.width = turned.height = 0;
  turned.crtcs[1].rotation = RandRRotation::rotate90;
  const auto plan = planChange(from, turned, 64, 64, 8192, 8192);
  ASSERT_FALSE(plan.refusal);
  EXPECT_EQ(plan.steps.back(), (RandRStep{RandRStep::Kind::screenSize, 0, {}, 768, 1024, 0}));
}

// --- On a real X server, read back with xrandr ---

using RandRArrangementTest = RandRFixture;

TEST_F(RandRArrangementTest, PlacementsAreRelativeToTheMainDisplay) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 0, 0));
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY0", "--pos", "1280x100", "--primary"}));
  auto world = open();
  ASSERT_TRUE(world.arrangement);
  const auto placements = world.arrangement->placements();
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_TRUE(placements[0].isMain);
  EXPECT_EQ(placements[0].frame, Rect(0, 0, 1024, 768));
  EXPECT_EQ(placements[1].frame, Rect(-1280, -100, 1280, 720));
  EXPECT_FALSE(placements[1].mirrorOf);
  EXPECT_FALSE(placements[1].physicalSizeMM);  // the dummy reports 0 mm
  EXPECT_EQ(placements[1].hardwareKey, world.repository->hardwareKey(placements[1].id));
}

TEST_F(RandRArrangementTest, MovingDisplaysShiftsTheScreenToStartAtZero) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  auto world = open();
  ASSERT_TRUE(world.arrangement);
  const auto dummy1 = RandRFixture::idOf(world, "DUMMY1");

  ScopedLogCapture log;
  world.arrangement->apply({{dummy1, Point{-1280.4, 48.5}}});
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(0, 49, 1280, 720));  // halves away from zero
  EXPECT_EQ(listed("DUMMY0").geometry, Rect(1280, 0, 1024, 768));
  EXPECT_TRUE(listed("DUMMY0").primary);
  const auto screen = testing::listScreen(server);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->width, 2304);
  EXPECT_EQ(screen->height, 769);
  EXPECT_EQ(placementOf(world.arrangement->placements(), dummy1)->frame, Rect(-1280, 49, 1280, 720));
  EXPECT_EQ(log.messages("Arrangement").size(), 1u);

  // Below DUMMY0: the screen grows first, then shrinks back when it comes home.
  world.arrangement->apply({{dummy1, Point{0, 768}}});
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(0, 768, 1280, 720));
  EXPECT_EQ(listed("DUMMY0").geometry, Rect(0, 0, 1024, 768));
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
  world.arrangement->apply({{dummy1, Point{0, 0}}, {dummy0, Point{-1024, 0}}});
  EXPECT_TRUE(listed("DUMMY1").primary);
  EXPECT_FALSE(listed("DUMMY0").primary);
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
  world.arrangement->apply({{dummy0, Point{0, 0}}, {dummy2, Point{1024, 0}}});
  EXPECT_EQ(listed("DUMMY2").geometry, Rect(1024, 0, 1280, 720));
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(0, 0, 1024, 768));

  // Its place beside DUMMY0 is DUMMY2's now: it goes right of the others, at its own mode again.
  world.arrangement->setMirror(dummy1, std::nullopt);
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(2304, 0, 1280, 720));
  placements = world.arrangement->placements();
  EXPECT_FALSE(placementOf(placements, dummy1)->mirrorOf);

  // A mirror made the other way round keeps its master. DUMMY0 offers no 1280x720: both show
  // 1024x768, and the desktop closes up where DUMMY0 stood.
  world.arrangement->setMirror(dummy0, dummy1);
  EXPECT_EQ(listed("DUMMY0").geometry, Rect(1280, 0, 1024, 768));
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(1280, 0, 1024, 768));
  EXPECT_EQ(listed("DUMMY2").geometry, Rect(0, 0, 1280, 720));
  EXPECT_TRUE(listed("DUMMY1").primary);  // the main display's part follows the master
  placements = world.arrangement->placements();
  EXPECT_EQ(placementOf(placements, dummy0)->mirrorOf, dummy1);
  EXPECT_FALSE(placementOf(placements, dummy1)->mirrorOf);
}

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
  const auto lacking = std::find_if(screen->state.modes.begin(), screen->state.modes.end(),
                                    [](const auto& entry) { return entry.second.name == "1152x648"; });
  ASSERT_NE(lacking, screen->state.modes.end());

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
  EXPECT_EQ(testing::listScreen(server)->width, 3584);
  EXPECT_EQ(testing::listScreen(server)->height, 768);

  // Through the service, a refusal is its configuration error with that status.
  ScopedLogCapture log;
  try {
    world.arrangement->apply({{RandRFixture::idOf(world, "DUMMY2"), Point{40000, 0}}});
    ADD_FAILURE() << "moved past what X can place";
  } catch (const DisplayArrangementError& error) {
    EXPECT_EQ(error.code(), RandRStatus::outsideScreen);
  }
  EXPECT_EQ(log.messages("Arrangement").size(), 1u);
  EXPECT_EQ(listed("DUMMY2").geometry, Rect(2304, 0, 1280, 720));
}

using RandRRotationTest = RandRFixture;

TEST_F(RandRRotationTest, ACrtcWithoutTurnsCannotRotate) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  auto world = open();
  ASSERT_TRUE(world.rotation);
  const auto dummy1 = RandRFixture::idOf(world, "DUMMY1");
  const auto screen = world.repository->read();
  ASSERT_EQ(screen->crtc(dummy1)->rotations & RandRRotation::rotations, RandRRotation::rotate0)
      << "the dummy driver offers no rotation";
  EXPECT_FALSE(world.rotation->isSupported(dummy1));
  EXPECT_EQ(world.rotation->rotation(dummy1), 0);
  for (const std::int64_t degrees : {90, 45, 180})
    EXPECT_THROW(world.rotation->setRotation(degrees, dummy1), DisplayRotationError) << degrees;
  EXPECT_EQ(listed("DUMMY1").rotation, "normal");
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(1024, 0, 1280, 720));
}

TEST(RandRRotationAngles, DegreesAndRandRBitsMatch) {
  for (const std::int64_t degrees : DisplayRotation::all)
    EXPECT_EQ(RandRRotation::degrees(*RandRRotation::bit(degrees)), degrees);
  EXPECT_FALSE(RandRRotation::bit(45));
  EXPECT_EQ(RandRRotation::degrees(RandRRotation::rotate270 | 16), 270);  // a reflection stays apart
}

using RandRDisplayControlTest = RandRFixture;

TEST_F(RandRDisplayControlTest, ADisplaySwitchedOffComesBackWithItsModeAndPlace) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--mode", "800x600", "--pos", "1024x100"}));
  auto world = open();
  ASSERT_TRUE(world.control);
  EXPECT_TRUE(world.control->isSupported());
  const auto dummy1 = RandRFixture::idOf(world, "DUMMY1");

  world.control->setEnabled(false, dummy1);
  const auto off = listed("DUMMY1");
  EXPECT_TRUE(off.connected);
  EXPECT_FALSE(off.geometry);  // no CRTC shows it
  EXPECT_EQ(testing::listScreen(server)->width, 1024);
  EXPECT_EQ(world.repository->displays().size(), 1u);

  world.control->setEnabled(true, dummy1);
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(1024, 100, 800, 600));
  EXPECT_EQ(listed("DUMMY1").currentMode, "800x600");
  EXPECT_EQ(RandRFixture::idOf(world, "DUMMY1"), dummy1);
  EXPECT_EQ(world.repository->displays().size(), 2u);
}

TEST_F(RandRDisplayControlTest, TheMainDisplayOffHandsPrimaryOnAndTakesItBack) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  auto world = open();
  const auto dummy0 = RandRFixture::idOf(world, "DUMMY0"), dummy1 = RandRFixture::idOf(world, "DUMMY1");
  ASSERT_EQ(world.control->mainDisplay(), dummy0);

  world.control->setEnabled(false, dummy0);
  EXPECT_FALSE(listed("DUMMY0").geometry);
  EXPECT_TRUE(listed("DUMMY1").primary);
  EXPECT_EQ(world.control->mainDisplay(), dummy1);

  // The last display that is on stays on.
  try {
    world.control->setEnabled(false, dummy1);
    ADD_FAILURE() << "switched the last display off";
  } catch (const DisplayConnectionError& error) {
    EXPECT_EQ(error.errorCase(), DisplayConnectionErrorCase::failed);
    EXPECT_EQ(error.code(), RandRStatus::lastDisplay);
  }
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(0, 0, 1280, 720));  // the screen starts at it now

  world.control->setEnabled(true, dummy0);
  EXPECT_EQ(listed("DUMMY0").geometry, Rect(0, 0, 1024, 768));
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(1024, 0, 1280, 720));
  EXPECT_TRUE(listed("DUMMY0").primary);
  EXPECT_EQ(world.control->mainDisplay(), dummy0);
}

// While a display is off, another program may move the others (a desktop's display tool moves
// what is left to the origin; the desk page moves a screen into the gap). The display comes back
// where it stood beside the others, never on top of one of them; a mirror onto its master while
// that is on. (xrandr itself shifts what it places to start at 0, 0.)
TEST_F(RandRDisplayControlTest, ADisplayComesBackBesideTheOthersWhenTheyMovedWhileItWasOff) {
  struct Case {
    const char* name;
    // Where DUMMY0 (1024×768, primary), DUMMY1 (1280×720) and DUMMY2 (800×600) stand before
    // DUMMY0 goes off.
    QString dummy0At, dummy1At, dummy2At;
    QStringList meanwhile;  // xrandr's arguments for what changes while it is off
    Rect dummy0;
    std::optional<Rect> dummy1;
    Rect dummy2;
  };
  const std::vector<Case> cases{
      {"DUMMY1 and DUMMY2 moved to the origin together: DUMMY0 left of them again, all shifted back",
       "0x0",
       "1024x0",
       "2304x0",
       {"--output", "DUMMY1", "--pos", "0x0", "--output", "DUMMY2", "--pos", "1280x0"},
       {0, 0, 1024, 768},
       Rect(1024, 0, 1280, 720),
       {2304, 0, 800, 600}},
      {"DUMMY2 moved into DUMMY0's place: DUMMY0 right of the others, and DUMMY2 closes up to them",
       "0x0",
       "1024x0",
       "2304x0",
       {"--output", "DUMMY1", "--pos", "1024x0", "--output", "DUMMY2", "--pos", "0x0"},
       {2080, 0, 1024, 768},
       Rect(800, 0, 1280, 720),
       {0, 0, 800, 600}},
      {"DUMMY0 mirrored DUMMY1, which swapped places with DUMMY2: DUMMY0 mirrors it again",
       "1024x0",
       "1024x0",
       "0x0",
       {"--output", "DUMMY1", "--pos", "0x0", "--output", "DUMMY2", "--pos", "1280x0"},
       {0, 0, 1024, 768},
       Rect(0, 0, 1280, 720),
       {1280, 0, 800, 600}},
      {"DUMMY0 mirrored DUMMY1, which went off, and DUMMY2 grew over the place: DUMMY0 right of DUMMY2",
       "1024x0",
       "1024x0",
       "0x0",
       {"--output", "DUMMY1", "--off", "--output", "DUMMY2", "--mode", "1280x720", "--pos", "0x0"},
       {1280, 0, 1024, 768},
       std::nullopt,
       {0, 0, 1280, 720}},
  };
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  ASSERT_TRUE(enable("DUMMY2", 800, 600, 2304, 0));
  ASSERT_TRUE(server.xrandr({"--addmode", "DUMMY2", "1280x720"}));
  for (const auto& change : cases) {
    SCOPED_TRACE(change.name);
    ASSERT_TRUE(server.xrandr({"--output", "DUMMY0", "--mode", "1024x768", "--pos", change.dummy0At, "--primary",
                               "--output", "DUMMY1", "--mode", "1280x720", "--pos", change.dummy1At, "--output",
                               "DUMMY2", "--mode", "800x600", "--pos", change.dummy2At}));
    auto world = open();
    const auto dummy0 = RandRFixture::idOf(world, "DUMMY0");
    world.control->setEnabled(false, dummy0);
    ASSERT_FALSE(listed("DUMMY0").geometry);
    ASSERT_TRUE(server.xrandr(change.meanwhile));

    world.control->setEnabled(true, dummy0);
    EXPECT_EQ(listed("DUMMY0").geometry, change.dummy0);
    EXPECT_EQ(listed("DUMMY1").geometry, change.dummy1);
    EXPECT_EQ(listed("DUMMY2").geometry, change.dummy2);
    EXPECT_TRUE(listed("DUMMY0").primary);
  }
}

TEST_F(RandRDisplayControlTest, AfterARestartADisplayComesBackRightOfTheOthers) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--off"}));
  auto world = open();
  const auto dummy1 = RandRFixture::idOf(world, "DUMMY1");
  ASSERT_NE(dummy1, 0u);  // connected, known, though off
  world.control->setEnabled(true, dummy1);
  const auto shown = listed("DUMMY1");
  ASSERT_TRUE(shown.geometry);
  EXPECT_EQ(shown.geometry->origin, (Point{1024, 0}));
  EXPECT_THROW(world.control->setEnabled(true, 12345), DisplayConnectionError);
}

TEST_F(RandRDisplayControlTest, HDRAndReferenceModesAreNotOffered) {
  auto world = open();
  const auto dummy0 = RandRFixture::idOf(world, "DUMMY0");
  EXPECT_FALSE(world.control->supportsHDR(dummy0));
  EXPECT_FALSE(world.control->isHDREnabled(dummy0));
  try {
    world.control->setHDR(true, dummy0);
    ADD_FAILURE() << "switched HDR on";
  } catch (const DisplayConnectionError& error) {
    EXPECT_EQ(error.errorCase(), DisplayConnectionErrorCase::unsupported);
  }
  EXPECT_TRUE(world.referenceModes->modes(dummy0).empty());
  EXPECT_FALSE(world.referenceModes->activeMode(dummy0));
  EXPECT_FALSE(world.referenceModes->setMode(0, dummy0));
}

}  // namespace
}  // namespace tarnivox
