#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Support/DeskFixtures.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using testing::deskFixture;

TEST(DeskFile, BuiltInDeskHoldsTheNotchedPanelAndTwoMonitors) {
  const Desk desk = DeskFile::builtIn("/base");
  ASSERT_EQ(desk.displays.size(), 3u);
  const auto& panel = desk.displays[0];
  EXPECT_TRUE(panel.builtIn);
  EXPECT_TRUE(panel.main);
  ASSERT_TRUE(panel.current());
  EXPECT_EQ(panel.current()->pixelWidth, 3024);
  EXPECT_EQ(panel.current()->pixelHeight, 1964);
  EXPECT_TRUE(panel.notch.has_value());
  const auto& big = desk.displays[1];
  ASSERT_TRUE(big.current());
  EXPECT_EQ(big.current()->pixelWidth, 3840);
  EXPECT_EQ(big.current()->pixelHeight, 2160);
  // 27 inches across the diagonal of its image area.
  const double inches = std::hypot(big.physicalSizeMM->width, big.physicalSizeMM->height) / 25.4;
  EXPECT_NEAR(inches, 27, 0.5);
  const auto& office = desk.displays[2];
  EXPECT_EQ(office.current()->pixelWidth, 1920);
  EXPECT_EQ(office.current()->pixelHeight, 1080);
  // The 27-inch monitor answers DDC/CI, the 1920×1080 one does not.
  EXPECT_TRUE(big.ddc.has_value());
  EXPECT_FALSE(office.ddc.has_value());
  EXPECT_EQ(desk.overridesRoot, "/base/Overrides");
  EXPECT_EQ(desk.systemOverridesRoot, "/base/SystemOverrides");
  // Side by side, without overlap.
  EXPECT_EQ(big.bounds().minX(), panel.bounds().maxX());
  EXPECT_EQ(office.bounds().minX(), big.bounds().maxX());
}

TEST(DeskFile, BadEntriesAreSkippedAndTheRestKept) {
  std::vector<std::string> problems;
  const Desk desk = DeskFile::load(deskFixture("broken-entries.json"), &problems);
  ASSERT_EQ(desk.displays.size(), 2u);
  EXPECT_EQ(desk.displays[0].id, 1u);
  EXPECT_EQ(desk.displays[1].id, 5u);
  ASSERT_EQ(desk.displays[1].modes.size(), 1u);  // the repeated mode id is dropped, not the display
  EXPECT_EQ(desk.displays[1].modes[0].width, 800);
  EXPECT_EQ(desk.displays[0].vendor, 0u);  // the later duplicate id did not replace it
  ASSERT_EQ(desk.displays[0].modes.size(), 1u);
  ASSERT_EQ(desk.sidecarDevices.size(), 1u);
  EXPECT_EQ(desk.sidecarDevices[0].identifier, "A");
  // mode with a negative size, id of the wrong type, rotation 45, duplicate display,
  // unknown current mode, duplicate mode id, device name of the wrong type
  EXPECT_EQ(problems.size(), 7u);
  EXPECT_TRUE(desk.overridesRoot.ends_with("/tests/desks/o"));
  EXPECT_EQ(desk.systemOverridesRoot, "/abs/sys");
}

TEST(DeskFile, TextThatIsNoDeskIsRefused) {
  for (const char* text : {"", "[]", "{\"displays\": 3}", "{\"missing\": \"SkyLight\"}", "{\"administrator\": \"maybe\"}"})
    EXPECT_THROW(DeskFile::parse(text, "/"), DecodingError) << text;
  EXPECT_THROW(DeskFile::load("/nonexistent/desk.json"), DecodingError);
}

TEST(DeskFile, ModeDefaultsAndRotatedBounds) {
  const Desk desk = DeskFile::parse(
      R"({"displays": [{"id": 2, "origin": [10, 20], "rotation": 90,
          "modes": [{"id": 4, "width": 1920, "height": 1080}, {"id": 5, "width": 1280, "height": 720}]}]})",
      "/");
  const auto& display = desk.displays[0];
  EXPECT_EQ(display.currentMode, 4);  // the first mode when none is named
  EXPECT_EQ(display.modes[0].pixelWidth, 1920);
  EXPECT_TRUE(display.modes[0].usable);
  EXPECT_EQ(display.bounds(), Rect(10, 20, 1080, 1920));
}

}  // namespace
}  // namespace tarnivox
