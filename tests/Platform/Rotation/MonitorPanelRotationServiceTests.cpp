/*
 * Checks that the rotation service turns a display of a simulated desk and refuses what it can't
 * turn. Tests alter the desk where a case needs it, call the service by display id, then check the
 * desk, errors, log or manager count.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Rotation/DisplayRotation.hpp"
#include "Platform/Rotation/MonitorPanelRotationService.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

class RotationTest : public ::testing::Test {
 protected:
  // Declaration order matters: panel is built from desk, and service from both.
  DeskState desk{DeskFile::builtIn("/tmp")};
  MonitorPanel panel{desk};
  MonitorPanelRotationService service{desk, panel};
  ScopedLogCapture log;
};

TEST_F(RotationTest, RotatesAnExternalMonitor) {
  EXPECT_TRUE(service.isSupported(2));
  service.setRotation(90, 2);
  EXPECT_EQ(service.rotation(2), 90);
  EXPECT_EQ(log.messages("Rotation"), std::vector<std::string>{"Rotated display 2 to 90°"});
  EXPECT_EQ(desk.read([](const Desk& d) { return d.display(2)->bounds().size; }), (Size{1080, 1920}));
}

TEST_F(RotationTest, BuiltInPanelAndOddAnglesAreRefusedWithoutAskingTheFramework) {
  // With this flag set, the refusal of display 1 can't come from a fixed orientation.
  desk.modify([](Desk& d, auto&) { d.display(1)->canChangeOrientation = true; });
  EXPECT_FALSE(service.isSupported(1));
  EXPECT_THROW(service.setRotation(90, 1), DisplayRotationError);
  // Counted after display 1's refusal, so the comparison covers the 45° call alone.
  const auto managers = MonitorPanelFramework::managersMade();
  EXPECT_THROW(service.setRotation(45, 2), DisplayRotationError);
  EXPECT_EQ(MonitorPanelFramework::managersMade(), managers);
  EXPECT_EQ(service.rotation(2), 0);
}

TEST_F(RotationTest, MonitorThatCannotTurnOrPanelWithoutOrientationIsUnsupported) {
  desk.modify([](Desk& d, auto&) { d.display(3)->canChangeOrientation = false; });
  EXPECT_FALSE(service.isSupported(3));
  EXPECT_THROW(service.setRotation(180, 3), DisplayRotationError);
  // Display 2 could turn until now, so only the missing method makes it unsupported.
  desk.setMissing("MPDisplay.setOrientation:");
  EXPECT_FALSE(service.isSupported(2));
  EXPECT_EQ(log.messages("MonitorPanel").back(), "MPDisplay lacks setOrientation:");
  EXPECT_THROW(service.setRotation(180, 2), DisplayRotationError);
}

}  // namespace
}  // namespace tarnivox
