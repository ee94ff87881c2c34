#include <gtest/gtest.h>

#include "Platform/Audio/AudioOutputMatcher.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {
namespace {

Display display(DisplayID id, std::string name) { return Display(id, std::move(name), false, std::nullopt, false, std::nullopt, false, false); }

std::optional<DisplayID> matched(const std::string& deskMembers, const std::vector<Display>& displays) {
  DeskState desk(DeskFile::parse("{" + deskMembers + "}", "/tmp"));
  return AudioOutputMatcher(desk).outputDisplay(displays);
}

TEST(AudioOutputMatcher, MatchesTheOutputDeviceToADisplayByItsName) {
  const std::vector<Display> monitors = {display(1, "Built-in Display"), display(2, "LG HDR 4K (2)"),
                                         display(3, "LG HDR 4K"), display(4, "DELL U2720Q")};
  struct Case {
    const char* what;
    std::string desk;
    std::vector<Display> displays;
    std::optional<DisplayID> expected;
  };
  const std::vector<Case> cases = {
      {"an equal name wins over an earlier one that contains it",
       R"("audioOutput": {"name": "lg-hdr 4k", "transport": "hdmi"})", monitors, 3},
      {"else the first display whose name contains the device's",
       R"("audioOutput": {"name": "U2720", "transport": "displayPort"})", monitors, 4},
      {"or whose name lies within the device's",
       R"("audioOutput": {"name": "DELL U2720Q Speakers", "transport": "displayPort"})", monitors, 4},
      {"no display of that name", R"("audioOutput": {"name": "Studio Display", "transport": "hdmi"})", monitors,
       std::nullopt},
      {"the built-in speakers", R"("audioOutput": {"name": "Built-in Display", "transport": "builtIn"})", monitors,
       std::nullopt},
      {"a USB headset named like a monitor", R"("audioOutput": {"name": "LG HDR 4K", "transport": "usb"})", monitors,
       std::nullopt},
      {"a device name that cannot be read", R"("audioOutput": {"transport": "hdmi"})", monitors, std::nullopt},
      {"an empty device name", R"("audioOutput": {"name": "", "transport": "hdmi"})", monitors, std::nullopt},
      {"a device name without letters or digits lies within no name",
       R"("audioOutput": {"name": " - ", "transport": "hdmi"})", monitors, std::nullopt},
      {"a display name without letters or digits contains no device",
       R"("audioOutput": {"name": "Dock", "transport": "hdmi"})", {display(7, "—"), display(8, "Dock")}, 8},
      {"no default output device", "", monitors, std::nullopt},
      {"no sound facility", R"("audioOutput": {"name": "LG HDR 4K", "transport": "hdmi"}, "missing": ["CoreAudio"])",
       monitors, std::nullopt},
      {"no displays", R"("audioOutput": {"name": "LG HDR 4K", "transport": "hdmi"})", {}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(matched(c.desk, c.displays), c.expected) << c.what;
}

TEST(AudioOutputMatcher, AnUnreadableOutputIsSkippedWithTheRestOfTheDeskKept) {
  std::vector<std::string> problems;
  const auto desk = DeskFile::parse(R"({"displays": [{"id": 1}], "audioOutput": {"name": "X", "transport": "radio"}})",
                                    "/tmp", &problems);
  EXPECT_EQ(desk.displays.size(), 1u);
  EXPECT_FALSE(desk.audioOutput);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("audioOutput skipped: ", 0), 0u);
}

}  // namespace
}  // namespace tarnivox
