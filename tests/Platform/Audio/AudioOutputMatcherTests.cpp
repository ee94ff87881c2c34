/*
 * Checks which display, if any, the sound output belongs to, judged by the output device's name
 * and transport. The first tests feed a desk description through the parser and look at the
 * display the matcher picks or at what the parser keeps. The last one gives the matcher an output
 * that is made late, and counts how often it is made and followed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Platform/Audio/AudioOutputMatcher.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {
namespace {

Display display(DisplayID id, std::string name) { return Display(id, std::move(name), false, std::nullopt, false, std::nullopt, false, false); }

// The desk lives just for this call; the answer is an id or nothing, so it holds no tie to the
// desk. Empty members give the desk {} without an output.
std::optional<DisplayID> matched(const std::string& deskMembers, const std::vector<Display>& displays) {
  DeskState desk(DeskFile::parse("{" + deskMembers + "}", "/tmp"));
  return AudioOutputMatcher(desk).outputDisplay(displays);
}

TEST(AudioOutputMatcher, MatchesTheOutputDeviceToADisplayByItsName) {
  // The order matters: display 2 comes before display 3 and its name contains the whole of display
  // 3's, so a search that took the first containing name would answer 2 where 3 is expected.
  const std::vector<Display> monitors = {display(1, "Built-in Display"), display(2, "LG HDR 4K (2)"),
                                         display(3, "LG HDR 4K"), display(4, "DELL U2720Q")};
  struct Case {
    const char* what;
    std::string desk;
    std::vector<Display> displays;
    std::optional<DisplayID> expected;
  };
  // Names are compared by letters and digits without regard to case: "lg-hdr 4k" and "LG HDR 4K"
  // both come down to lghdr4k. A name such as " - " comes down to nothing, which would lie within
  // any name and has to be refused. Transport is weighed as well, so builtIn and usb give no
  // display even when the name is equal.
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
  // Searching backwards from position 0 can match just at the start, so this is a prefix test that
  // leaves the parser's reason open.
  EXPECT_EQ(problems[0].rfind("audioOutput skipped: ", 0), 0u);
}

// An output that counts how it is used.
struct CountingOutput : DefaultAudioOutput {
  // Points at the test's counter, because the output is made late and owned elsewhere; the counter
  // has to outlive it.
  int* followed;
  std::optional<std::string> displayOutputName() const override { return "LG HDR 4K"; }
  void follow() const override { ++*followed; }
  explicit CountingOutput(int* count) : followed(count) {}
};

// A deferred output is made on the first follow or question, once, and passes both on; a matcher
// asked about no display asks it nothing.
TEST(AudioOutputMatcher, ADeferredOutputIsMadeOnlyWhenFollowedOrAskedAndOnce) {
  const std::vector<Display> monitors = {display(1, "Built-in Display"), display(2, "LG HDR 4K")};
  struct Case {
    const char* what;
    std::function<void(const AudioOutputMatcher&)> first;
    int followed;  // what the made output was told
  };
  const std::vector<Case> cases = {
      {"followed", [](const AudioOutputMatcher& matcher) { matcher.follow(); }, 1},
      {"asked", [&](const AudioOutputMatcher& matcher) { (void)matcher.outputDisplay(monitors); }, 0},
  };
  for (const auto& c : cases) {
    int made = 0, followed = 0;
    const auto deferred = std::make_shared<DeferredAudioOutput>([&] {
      ++made;
      return std::make_unique<CountingOutput>(&followed);
    });
    const AudioOutputMatcher matcher(deferred);
    EXPECT_EQ(matcher.outputDisplay({}), std::nullopt) << c.what;
    EXPECT_FALSE(deferred->isMade()) << c.what;
    EXPECT_EQ(made, 0) << c.what;
    c.first(matcher);
    EXPECT_TRUE(deferred->isMade()) << c.what;
    EXPECT_EQ(followed, c.followed) << c.what;
    EXPECT_EQ(matcher.outputDisplay(monitors), DisplayID(2)) << c.what;
    matcher.follow();
    EXPECT_EQ(made, 1) << c.what;
    // One more follow on the output already made: 2 in the followed case, 1 in the asked one.
    EXPECT_EQ(followed, c.followed + 1) << c.what;
  }
}

}  // namespace
}  // namespace tarnivox
