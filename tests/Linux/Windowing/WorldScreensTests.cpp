// The window server's screens in a Wayland world whose windows run on XWayland: the world's own
// displays, by the world's ids, where the compositor lays them out; and where GNOME's compositor
// lays a monitor out, from its reported state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Linux/Mutter/MutterDisplayRepository.hpp"
#include "Linux/Windowing/WorldScreens.hpp"

namespace tarnivox {
namespace {

using WorldDisplay = WorldScreens::Display;
using PlatformAt = WorldScreens::PlatformScreen;

struct ExpectedScreen {
  DisplayID id;
  std::string name;
  Rect frame;
  Rect visibleFrame;
};

// The main display comes first and the others keep their order: 701, 702 (main), 703 become 702,
// 701, 703. Name and id are the world's; the platform's screens only add the visible frame and the
// scale.
TEST(WorldScreens, OneScreenPerDisplayUnderItsIdTheMainOneFirst) {
  struct Case {
    const char* what;
    std::vector<WorldDisplay> displays;
    std::vector<PlatformAt> platform;
    double defaultRatio;
    std::vector<ExpectedScreen> screens;
  };
  // The main display is deliberately not the first in the list, so that a result in plain list
  // order would fail.
  const std::vector<WorldDisplay> three{{DisplayID(701), "Left", Rect(0, 0, 1920, 1080), false},
                                   {DisplayID(702), "Middle", Rect(1920, 0, 1920, 1080), true},
                                   {DisplayID(703), "Right", Rect(3840, 0, 1280, 1024), false}};
  // A platform screen belongs to a display when their origins agree. The third case lists the
  // platform's screens in another order and leaves out the middle one, so matching by index would
  // fail. With a ratio of 2, 1280x1024 at 3840 becomes 640x512 still at 3840. Where no platform
  // screen matches, the default ratio divides the size, 1920x1080 into 960x540, and the visible
  // frame is the whole frame.
  const std::vector<Case> cases{
      {"no displays, no screens", {}, {{"XWAYLAND0", QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), 1}}, 1, {}},
      {"the platform knows none: the layout's frames, whole",
       three,
       {},
       1,
       {{DisplayID(702), "Middle", Rect(1920, 0, 1920, 1080), Rect(1920, 0, 1920, 1080)},
        {DisplayID(701), "Left", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080)},
        {DisplayID(703), "Right", Rect(3840, 0, 1280, 1024), Rect(3840, 0, 1280, 1024)}}},
      {"the platform's screen at the same place gives the visible frame, whatever its name",
       three,
       {{"XWAYLAND2", QRect(3840, 0, 1280, 1024), QRect(3840, 32, 1280, 992), 1},
        {"XWAYLAND0", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1}},
       1,
       {{DisplayID(702), "Middle", Rect(1920, 0, 1920, 1080), Rect(1920, 0, 1920, 1080)},
        {DisplayID(701), "Left", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040)},
        {DisplayID(703), "Right", Rect(3840, 0, 1280, 1024), Rect(3840, 32, 1280, 992)}}},
      {"a platform screen elsewhere (before a change) is not taken",
       {three[2]},
       {{"XWAYLAND2", QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 900), 1}},
       1,
       {{DisplayID(703), "Right", Rect(3840, 0, 1280, 1024), Rect(3840, 0, 1280, 1024)}}},
      {"scaled by two: the origin stays in pixels, the size halves",
       {three[2]},
       {{"XWAYLAND2", QRect(3840, 0, 640, 512), QRect(3840, 0, 640, 500), 2}},
       2,
       {{DisplayID(703), "Right", Rect(3840, 0, 640, 512), Rect(3840, 0, 640, 500)}}},
      {"scaled by two where the platform knows no screen there",
       {three[0]},
       {},
       2,
       {{DisplayID(701), "Left", Rect(0, 0, 960, 540), Rect(0, 0, 960, 540)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto screens = WorldScreens::placed(c.displays, c.platform, c.defaultRatio);
    // Stops the case on a wrong count, since the loop below indexes both lists together.
    ASSERT_EQ(screens.size(), c.screens.size());
    for (std::size_t index = 0; index < screens.size(); ++index) {
      EXPECT_EQ(screens[index].displayID, c.screens[index].id) << index;
      EXPECT_EQ(screens[index].localizedName, c.screens[index].name) << index;
      EXPECT_EQ(screens[index].frame, c.screens[index].frame) << index;
      EXPECT_EQ(screens[index].visibleFrame, c.screens[index].visibleFrame) << index;
    }
  }
}

TEST(WorldScreens, ReadsTheWorldsListEachTime) {
  std::vector<WorldDisplay> now{{DisplayID(5), "One", Rect(0, 0, 1024, 768), true}};
  // The source keeps the function and not a list; the lambda refers to the local vector, which
  // therefore has to outlive the source.
  const WorldScreens source([&] { return now; });
  // Off the real platform (offscreen) the layout's frames stand as they are.
  ASSERT_EQ(source.screens().size(), 1u);
  // Added after the source was built and asked once, so a list kept from the first question would
  // still show one screen.
  now.push_back({DisplayID(6), "Two", Rect(1024, 0, 800, 600), false});
  const auto screens = source.screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[1].displayID, DisplayID(6));
  EXPECT_EQ(screens[1].frame, Rect(1024, 0, 800, 600));
}

// A monitor's place on Mutter's layout: its logical monitor's place, its mode over the scale
// (logical layout) or in pixels (physical layout), on its side when turned.
TEST(MutterScreenFrame, TheLogicalMonitorsPlaceAndTheModeOverTheScaleTurnedAsShown) {
  struct Case {
    const char* what;
    MutterState::LayoutMode layout;
    double scale;
    std::uint32_t transform;
    std::optional<Rect> frame;
  };
  // All cases show the same 2560x1440 mode. At scale 1.5 the width 1706.67 is rounded to 1707 and
  // the height is exactly 960. The physical layout leaves the size undivided. Odd transforms are
  // the quarter turns and swap the sides: 7 at scale 2 first gives 1280x720, then 720x1280.
  // Transform 2 turns the picture over but keeps its shape.
  const std::vector<Case> cases{
      {"plain", MutterState::LayoutMode::logical, 1, 0, Rect(1920, 0, 2560, 1440)},
      {"scale 2, logical layout", MutterState::LayoutMode::logical, 2, 0, Rect(1920, 0, 1280, 720)},
      {"scale 1.5", MutterState::LayoutMode::logical, 1.5, 0, Rect(1920, 0, 1707, 960)},
      {"scale 2, physical layout", MutterState::LayoutMode::physical, 2, 0, Rect(1920, 0, 2560, 1440)},
      {"turned 90°", MutterState::LayoutMode::logical, 1, 1, Rect(1920, 0, 1440, 2560)},
      {"upside down", MutterState::LayoutMode::logical, 1, 2, Rect(1920, 0, 2560, 1440)},
      {"flipped and turned 270°", MutterState::LayoutMode::logical, 2, 7, Rect(1920, 0, 720, 1280)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds a fresh state, so the monitors added in one do not pile up in the next.
    auto state = std::make_shared<MutterState>();
    state->layoutMode = c.layout;
    MutterMonitor monitor;
    monitor.connector = "DP-2";
    monitor.modes.push_back({"2560x1440@60.000", 2560, 1440, 60, 1, {1, 1.5, 2}, true, true, false});
    state->monitors.push_back(monitor);
    MutterMonitor off;
    off.connector = "HDMI-1";
    off.modes.push_back({"1920x1080@60.000", 1920, 1080, 60, 1, {1}, false, true, false});
    state->monitors.push_back(off);
    // The logical monitor is tied to the physical one by the connector name alone, and it carries
    // the place, scale and transform that the frame is worked out from.
    state->logicalMonitors.push_back({1920, 0, c.scale, c.transform, true, {"DP-2"}});
    MutterDisplayRepository::Screen screen;
    screen.state = state;
    EXPECT_EQ(screen.frame("DP-2"), c.frame);
    // HDMI-1 is connected and has a mode, but no logical monitor lists it, so it has no place. A
    // connector the state does not know at all gets the same empty answer.
    EXPECT_EQ(screen.frame("HDMI-1"), std::nullopt) << "a monitor no logical monitor shows";
    EXPECT_EQ(screen.frame("DP-9"), std::nullopt);
  }
}

}  // namespace
}  // namespace tarnivox
