// Switching displays off and on on an X server of the test's own, read back with xrandr.
#include <gtest/gtest.h>

#include <vector>

#include "Linux/RandR/RandRChange.hpp"
#include "RandRFixture.hpp"

namespace tarnivox {
namespace {

using testing::RandRFixture;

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
