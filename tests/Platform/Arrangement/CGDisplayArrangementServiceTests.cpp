/*
 * Drives the arrangement service over the built-in desk of three displays and checks both what it
 * reports and what it writes. Placements are read back from the desk, while apply and setMirror
 * run a configuration transaction whose steps land in the desk's journal. The last journal entry
 * therefore tells how a change ended: "complete 1" for the session, "complete 2" permanently, or
 * "cancel" with the origins as before.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Platform/Arrangement/CGDisplayArrangementService.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

class ArrangementTest : public ::testing::Test {
 protected:
  DeskState desk{DeskFile::builtIn("/tmp")};
  CGDisplayRepository repository{desk};
  CGDisplayArrangementService service{desk, repository};
  ScopedLogCapture log;

  // Expects an existing id, since the display is dereferenced unchecked; the point is returned by
  // value, so nothing refers into the desk after the read.
  Point origin(DisplayID id) { return desk.read([&](const Desk& d) { return d.display(id)->origin; }); }
};

TEST_F(ArrangementTest, PlacementsCarryFramesSizesAndTheNotchInFractions) {
  const auto placements = service.placements();
  ASSERT_EQ(placements.size(), 3u);
  const auto& panel = placements[0];
  EXPECT_EQ(panel.hardwareKey, "1552-41010-0");
  EXPECT_TRUE(panel.isMain);
  EXPECT_TRUE(panel.isBuiltIn);
  EXPECT_EQ(panel.frame, Rect(0, 0, 1512, 982));
  ASSERT_TRUE(panel.notch);
  // The notch is given as a share of the panel's frame: it starts 655 points in and is 202 wide,
  // and as 655 + 202 + 655 = 1512 it sits in the middle.
  EXPECT_DOUBLE_EQ(panel.notch->origin.x, 655.0 / 1512);
  EXPECT_DOUBLE_EQ(panel.notch->origin.y, 0);
  EXPECT_DOUBLE_EQ(panel.notch->size.width, 202.0 / 1512);
  EXPECT_DOUBLE_EQ(panel.notch->size.height, 32.0 / 982);
  EXPECT_EQ(panel.physicalSizeMM, (Size{302, 196}));
  EXPECT_FALSE(placements[1].notch);
  EXPECT_FALSE(placements[1].isMain);
  EXPECT_FALSE(placements[1].mirrorOf);
  EXPECT_EQ(placements[1].systemName, "DELL U2720Q");
}

TEST_F(ArrangementTest, ProjectorWithoutSizeAndRotatedDisplay) {
  desk.modify([](Desk& d, auto&) {
    // A size of 0 by 0 has to come back as no size at all, while the quarter turn below swaps the
    // frame's sides, 1920 by 1080 becoming 1080 by 1920.
    d.display(3)->physicalSizeMM = Size{0, 0};
    d.display(2)->rotation = 90;
  });
  const auto placements = service.placements();
  EXPECT_FALSE(placements[2].physicalSizeMM);
  EXPECT_EQ(placements[1].rotation, 90);
  EXPECT_EQ(placements[1].frame.size, (Size{1080, 1920}));
}

TEST_F(ArrangementTest, OriginsAreRoundedHalfAwayFromZeroAndSessionMovesSaySo) {
  // The origins exactly as configured, not settled by the display server.
  desk.modify([](Desk& d, auto&) { d.verbatimPlacement = true; });
  service.apply({{2, Point{10.5, -10.5}}, {3, Point{-10.5, 0.4}}}, false);
  EXPECT_EQ(origin(2), (Point{11, -11}));
  EXPECT_EQ(origin(3), (Point{-11, 0}));
  EXPECT_EQ(desk.journal().back(), "complete 1");
  const auto messages = log.messages("Arrangement");
  ASSERT_EQ(messages.size(), 1u);
  // The log keeps the requested fractions, not the rounded origins the displays got.
  EXPECT_TRUE(messages[0].starts_with("Did apply origins 2: (10.5, -10.5), 3: (-10.5, 0.4)"));
  EXPECT_TRUE(messages[0].ends_with(" for the session"));
  service.apply({{2, Point{0, 1000}}});
  EXPECT_EQ(desk.journal().back(), "complete 2");  // the shorthand is permanent
}

TEST_F(ArrangementTest, FailureOnTheSecondDisplayLeavesAllThreeWhereTheyWere) {
  // Lets one origin through and fails the next with 1001, so the journal holds two configure lines
  // and the third display is never reached.
  desk.failStep(ConfigurationStep::configureOrigin, 1001, 1);
  try {
    service.apply({{1, Point{-100, 0}}, {2, Point{0, 982}}, {3, Point{1920, 982}}}, true);
    FAIL();
  } catch (const DisplayArrangementError& error) {
    EXPECT_EQ(error.code(), 1001);
  }
  EXPECT_EQ(origin(1), (Point{0, 0}));
  EXPECT_EQ(origin(2), (Point{1512, 0}));
  EXPECT_EQ(origin(3), (Point{3432, 0}));
  const auto journal = desk.journal();
  EXPECT_EQ(journal.back(), "cancel");
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(), [](const auto& l) { return l.starts_with("configure"); }), 2);
  EXPECT_TRUE(log.messages("Arrangement").back().ends_with(": CGError 1001"));
}

TEST_F(ArrangementTest, NoConfigurationAndUnrepresentableOriginsAreFailures) {
  desk.setBeginGivesNoConfiguration(true);
  EXPECT_THROW(service.apply({{2, Point{5, 5}}}, true), DisplayArrangementError);
  EXPECT_THROW(service.setMirror(3, 2), DisplayArrangementError);
  desk.setBeginGivesNoConfiguration(false);
  // Emptied so that the check below speaks of the two refused origins alone; 3e10 is beyond the
  // 32-bit integer an origin has to fit, at most 2147483647.
  desk.clearJournal();
  EXPECT_THROW(service.apply({{2, Point{std::nan(""), 0}}}, true), DisplayArrangementError);
  EXPECT_THROW(service.apply({{2, Point{0, 3e10}}}, true), DisplayArrangementError);
  EXPECT_TRUE(desk.journal().empty());  // refused before any transaction
  EXPECT_EQ(origin(2), (Point{1512, 0}));
}

TEST_F(ArrangementTest, MirroringCompletesUntilLogoutOnlyOntoOurOwnVirtualDisplays) {
  service.setMirror(3, 2);
  EXPECT_EQ(desk.journal().back(), "complete 2");
  EXPECT_EQ(service.placements()[2].mirrorOf, 2u);
  EXPECT_FALSE(service.placements()[1].mirrorOf);
  service.setMirror(3, std::nullopt);
  EXPECT_EQ(desk.journal().back(), "complete 2");
  EXPECT_FALSE(service.placements()[2].mirrorOf);
  EXPECT_EQ(log.messages("Arrangement").back(), "Did mirror 3 of nothing");

  // This vendor makes display 2 count as virtual, and mirroring onto it then ends with the session
  // instead of being permanent.
  desk.modify([](Desk& d, auto&) { d.display(2)->vendor = 45917; });
  service.setMirror(3, 2);
  EXPECT_EQ(desk.journal().back(), "complete 1");
  EXPECT_TRUE(service.placements()[1].isVirtual);
}

}  // namespace
}  // namespace tarnivox
