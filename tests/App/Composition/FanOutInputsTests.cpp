/*
 * Checks how a list of displays is reduced to what the fan-out rules take: online identities with
 * their modes, sleep states by identity, the displays to announce and whether an external one is
 * present. Backing lookups, virtual checks and identity keys are passed in as functions, so plain
 * values stand in for a real desk. The first test chains the steps: backing displays are filtered
 * out, then the remaining ones become online entries.
 */
#include <gtest/gtest.h>

#include "App/FanOutInputs.hpp"

namespace tarnivox {
namespace {

// Integer 16:9 height: 1920 gives 1080 and 3840 gives 2160. Modes made here differ only in size,
// so an equality check tells them apart by width.
DisplayMode mode(std::int64_t width) { return DisplayMode{1, width, width * 9 / 16, width, width * 9 / 16, 60, true}; }

Display display(DisplayID id, const std::string& name, bool builtIn = false, bool asleep = false,
                std::optional<DisplayMode> current = mode(1920)) {
  // The suffix keeps the two names distinct: identities are expected to carry "Panel (system)",
  // announcements plain "Panel".
  return Display(id, name, builtIn, current, false, name + " (system)", false, asleep);
}

DisplayIdentity identityOf(const Display& display) {
  return DisplayIdentity("key-" + std::to_string(display.id()), display.systemName(), display.isBuiltIn());
}

const auto noBackingDisplay = [](DisplayID) { return std::optional<Display>(); };

TEST(FanOutInputs, TheRulesSeeAHiDPIDisplayOnceWithItsBackingDisplaysMode) {
  // Display 9 backs display 2 at 3840 pixels across.
  const std::vector<Display> list{display(1, "Panel", true), display(2, "Studio"), display(9, "Backing", false, false, mode(3840))};
  const auto isBacking = [](DisplayID id) { return id == 9; };
  const auto nonBacking = FanOutInputs::nonBacking(list, isBacking);
  ASSERT_EQ(FanOutInputs::ids(nonBacking), (std::vector<DisplayID>{1, 2}));

  // Display 2 keeps its own identity but reports the 3840 mode of display 9; display 1, with no
  // backing, keeps its own 1920.
  const auto online = FanOutInputs::onlineDisplays(nonBacking, identityOf, [&](DisplayID id) {
    return id == 2 ? std::optional<Display>(list[2]) : std::nullopt;
  });
  ASSERT_EQ(online.size(), 2u);
  EXPECT_EQ(online[0], OnlineDisplay(DisplayIdentity("key-1", "Panel (system)", true), mode(1920)));
  EXPECT_EQ(online[1], OnlineDisplay(DisplayIdentity("key-2", "Studio (system)", false), mode(3840)));
}

TEST(FanOutInputs, ADisplayWithoutAModeIsStillSeen) {
  // The explicit nullopt matters, since leaving the argument out would give the 1920 mode.
  const std::vector<Display> list{display(3, "Dark", false, false, std::nullopt)};
  const auto online = FanOutInputs::onlineDisplays(list, identityOf, noBackingDisplay);
  ASSERT_EQ(online.size(), 1u);
  EXPECT_EQ(online[0].mode, std::nullopt);
}

// Displays with equal identities share one state, and asleep wins in either order. Testing both
// orders rules out simply keeping the first or the last value.
TEST(FanOutInputs, SleepStates) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, bool>> displays;  // identity key, asleep
    std::unordered_map<std::string, bool> expected;
  };
  const std::vector<Case> cases{
      {"none", {}, {}},
      {"one awake, one asleep", {{"a", false}, {"b", true}}, {{"a", false}, {"b", true}}},
      {"equal identities, the second asleep", {{"a", false}, {"a", true}}, {{"a", true}}},
      {"equal identities, the first asleep", {{"a", true}, {"a", false}}, {{"a", true}}},
      {"equal identities, both awake", {{"a", false}, {"a", false}}, {{"a", false}}},
  };
  for (const auto& c : cases) {
    std::vector<Display> displays;
    std::vector<OnlineDisplay> online;
    DisplayID id = 1;
    for (const auto& [key, asleep] : c.displays) {
      displays.push_back(display(id++, key, false, asleep));
      // The identity comes from the case's key, not from identityOf, whose id-based key would make
      // two equal displays distinct.
      online.emplace_back(DisplayIdentity(key, key, false));
    }
    const auto states = FanOutInputs::sleepStates(online, displays);
    std::unordered_map<std::string, bool> byKey;
    for (const auto& [identity, asleep] : states) byKey[identity.hardwareKey] = asleep;
    EXPECT_EQ(byKey, c.expected) << c.what;
  }
}

TEST(FanOutInputs, OurOwnVirtualDisplaysAreNeitherAnnouncedNorExternal) {
  const auto key = [](DisplayID id) { return "key-" + std::to_string(id); };
  const auto isVirtual = [](DisplayID id) { return id >= 100; };
  struct Case {
    const char* what;
    std::vector<Display> displays;
    std::vector<std::pair<std::string, std::string>> announced;
    bool hasExternal;
  };
  const std::vector<Case> cases{
      {"nothing online", {}, {}, false},
      {"the built-in panel alone", {display(1, "Panel", true)}, {{"key-1", "Panel"}}, false},
      {"a virtual screen beside the panel", {display(1, "Panel", true), display(100, "Virtual")}, {{"key-1", "Panel"}}, false},
      {"a monitor beside a virtual screen",
       {display(100, "Virtual"), display(2, "Monitor")},
       {{"key-2", "Monitor"}},
       true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FanOutInputs::announced(c.displays, isVirtual, key), c.announced) << c.what;
    EXPECT_EQ(FanOutInputs::hasExternal(c.displays, isVirtual), c.hasExternal) << c.what;
  }
}

}  // namespace
}  // namespace tarnivox
