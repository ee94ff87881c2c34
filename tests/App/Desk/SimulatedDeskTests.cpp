/*
 * Checks which desk a simulated desk starts from: the built-in one by default, the file named by
 * TARNIVOX_DESK, or the one given with --desk, which wins. The variable belongs to the whole
 * process, so each test clears or sets it first.
 */
#include <gtest/gtest.h>

#include "App/SimulatedDesk.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Support/DeskFixtures.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

TEST(SimulatedDesk, WithoutADeskFileTheBuiltInDeskShowsItsThreeDisplays) {
  qunsetenv("TARNIVOX_DESK");
  testing::TempDir folder;
  SimulatedDesk desk({"Tarnivox"}, folder.path());
  EXPECT_TRUE(desk.path().isEmpty());
  CGDisplayRepository repository(desk.state());
  const auto displays = repository.displays();
  ASSERT_EQ(displays.size(), 3u);
  EXPECT_TRUE(displays[0].isBuiltIn());
  EXPECT_EQ(displays[0].currentMode()->pixelWidth, 3024);
  EXPECT_EQ(displays[1].currentMode()->pixelWidth, 3840);
  EXPECT_EQ(displays[2].currentMode()->pixelWidth, 1920);
  EXPECT_EQ(desk.state().snapshot().overridesRoot, folder.path("Overrides").toStdString());
}

TEST(SimulatedDesk, OptionOrEnvironmentNamesTheDeskFileAndTheOptionWins) {
  const QString fixture = QString::fromStdString(testing::deskFixture("two-monitors.json"));
  qputenv("TARNIVOX_DESK", fixture.toUtf8());
  {
    SimulatedDesk desk({"Tarnivox"}, "/tmp");
    EXPECT_EQ(desk.path(), fixture);
    EXPECT_EQ(desk.state().snapshot().displays.size(), 2u);
  }
  // The variable still names a readable desk here, so the throw shows that a bad option fails
  // outright and does not fall back to the environment.
  EXPECT_THROW(SimulatedDesk({"Tarnivox", "--desk", "/nonexistent/desk.json"}, "/tmp"), DecodingError);
  SimulatedDesk desk({"Tarnivox", "--desk=" + fixture}, "/tmp");
  EXPECT_EQ(desk.state().snapshot().displays.size(), 2u);
  qunsetenv("TARNIVOX_DESK");
}

}  // namespace
}  // namespace tarnivox
