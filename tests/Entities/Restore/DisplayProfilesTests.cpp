/*
 * Exercises how a set of connected physical displays is captured as a profile, recognised again
 * later and stored as JSON. The helpers build display states, and captured() feeds one set to an
 * empty DisplayProfiles, while tests about replacing, limits and merging call capture() repeatedly
 * on one object because each call builds on the profiles left by the earlier ones. The order of
 * the profiles vector carries meaning: the latest capture sits at the end and the front is dropped
 * first.
 */
#include <gtest/gtest.h>

#include "Entities/Restore/DisplayProfiles.hpp"

namespace tarnivox {
namespace {

// Heights are half the widths, so a pixelWidth of 2000 gives the native size "2000x1000". A width
// smaller than pixelWidth makes a scaled mode.
DisplayMode mode(std::int32_t id, std::int64_t width, std::int64_t pixelWidth, double rate = 60) {
  return DisplayMode{.id = id, .width = width, .height = width / 2, .pixelWidth = pixelWidth,
                     .pixelHeight = pixelWidth / 2, .refreshRate = rate, .isUsableForDesktop = true};
}

// A physical display at `origin` offering 1000- and 2000-pixel modes, showing the first.
DisplayState display(DisplayID id, std::string key, Point origin, bool isMain = false,
                     std::optional<DisplayID> mirrorOf = std::nullopt, bool isVirtual = false) {
  DisplayPlacement placement(id, std::move(key), "Display", false, isMain, Rect(origin, {1000, 500}), std::nullopt,
                             mirrorOf, 0, isVirtual, std::nullopt);
  // The current mode is 1000x500 while the largest one offered is 2000x1000, so the key a mode is
  // filed under stays distinguishable from the mode itself.
  return DisplayState{placement, mode(1, 1000, 1000), {mode(1, 1000, 1000), mode(2, 2000, 2000)}, std::nullopt};
}

DisplayProfiles captured(const std::vector<DisplayState>& states) {
  DisplayProfiles profiles;
  profiles.capture(states);
  return profiles;
}

TEST(DisplayProfiles, NativeSize) {
  EXPECT_EQ(DisplayProfiles::nativeSize({}), std::nullopt);
  // Sizes are counted in pixels and written as width x height: 2560x1280 has a larger area than
  // 1920x960.
  EXPECT_EQ(DisplayProfiles::nativeSize({mode(1, 1280, 2560), mode(2, 2560, 2560), mode(3, 1920, 1920)}), "2560x1280");
  // Every mode scaled: the largest pixel size of them all.
  EXPECT_EQ(DisplayProfiles::nativeSize({mode(1, 1280, 2560), mode(2, 1512, 3024)}), "3024x1512");
  // Equal areas keep the earlier mode.
  DisplayMode tall = mode(3, 1000, 1000);
  // 500x1000 and 1000x500 both come to 500000 pixels, so only the position in the list can decide.
  // width is lowered as well to keep it equal to pixelWidth.
  tall.pixelWidth = 500;
  tall.width = 500;
  tall.pixelHeight = 1000;
  EXPECT_EQ(DisplayProfiles::nativeSize({mode(1, 1000, 1000), tall}), "1000x500");
}

TEST(DisplayProfiles, CaptureNeedsAPhysicalAndAMainDisplay) {
  EXPECT_TRUE(captured({}).profiles.empty());
  // The only display is virtual, so there is no physical member to record even though it is main.
  EXPECT_TRUE(captured({display(1, "1-1-1", {0, 0}, true, std::nullopt, true)}).profiles.empty());
  // A physical display alone is not enough either: with no main display there is no zero point to
  // measure origins from.
  EXPECT_TRUE(captured({display(1, "1-1-1", {0, 0})}).profiles.empty());
}

TEST(DisplayProfiles, CaptureRecordsMembers) {
  const auto profiles = captured({display(1, "1-1-1", {100, 50}, true), display(2, "1-2-2", {1100, 0})});
  ASSERT_EQ(profiles.profiles.size(), 1u);
  const auto& members = profiles.profiles[0].members;
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].identity, DisplayIdentity("1-1-1", "Display", false));
  // Origins are stored relative to the main display, which therefore lands on zero although its
  // frame starts at (100, 50).
  EXPECT_EQ(members[0].origin, (Point{0, 0}));
  EXPECT_TRUE(members[0].isMain);
  // 1100 - 100 = 1000 and 0 - 50 = -50.
  EXPECT_EQ(members[1].origin, (Point{1000, -50}));
  // The key is the display's native size and the value is the mode it was showing at capture.
  EXPECT_EQ(members[1].modes, (std::map<std::string, SavedMode>{{"2000x1000", SavedMode(mode(1, 1000, 1000))}}));
}

TEST(DisplayProfiles, RecapturingReplacesTheProfileAndMovesItToTheEnd) {
  DisplayProfiles profiles;
  profiles.capture({display(1, "1-1-1", {0, 0}, true)});
  profiles.capture({display(2, "2-2-2", {0, 0}, true)});
  // The display ID is now 7 instead of 1, yet the first profile is replaced: a display set is
  // recognised by identity, not by ID.
  profiles.capture({display(7, "1-1-1", {0, 0}, true)});
  ASSERT_EQ(profiles.profiles.size(), 2u);
  EXPECT_EQ(profiles.profiles[0].members[0].identity.hardwareKey, "2-2-2");
  EXPECT_EQ(profiles.profiles[1].members[0].identity.hardwareKey, "1-1-1");
}

TEST(DisplayProfiles, KeepsTheTwentyFourMostRecentDisplaySets) {
  DisplayProfiles profiles;
  // The hardware keys run from 0-1-1 to 24-1-1, one more set than fits, so the last capture pushes
  // out 0-1-1 and leaves 1-1-1 in front.
  for (int i = 0; i < 25; ++i) profiles.capture({display(1, std::to_string(i) + "-1-1", {0, 0}, true)});
  ASSERT_EQ(profiles.profiles.size(), DisplayProfiles::limit);
  EXPECT_EQ(profiles.profiles.front().members[0].identity.hardwareKey, "1-1-1");
  EXPECT_EQ(profiles.profiles.back().members[0].identity.hardwareKey, "24-1-1");
}

TEST(DisplayProfiles, ADeskOfIdenticalMonitorsWithoutSerialsKeepsOneProfile) {
  DisplayProfiles profiles;
  profiles.capture({display(9, "9-9-9", {0, 0}, true)});
  const std::vector<DisplayState> desk = {display(1, "16-1-0", {0, 0}, true), display(2, "16-1-0", {1000, 0})};
  // Recognising this desk by pairing alone would fail, and each capture would then add another
  // profile. Twenty-five of them would push the 9-9-9 profile past the limit, which is why its
  // survival is checked below.
  for (int i = 0; i < 25; ++i) profiles.capture(desk);
  EXPECT_FALSE(profiles.match(desk));  // such a desk never pairs
  ASSERT_EQ(profiles.profiles.size(), 2u);
  EXPECT_EQ(profiles.profiles[0].members[0].identity.hardwareKey, "9-9-9");
  EXPECT_EQ(profiles.profiles[1].members.size(), 2u);
  // A desk of three such monitors is another display set.
  profiles.capture({display(1, "16-1-0", {0, 0}, true), display(2, "16-1-0", {1000, 0}), display(3, "16-1-0", {2000, 0})});
  EXPECT_EQ(profiles.profiles.size(), 3u);
}

TEST(DisplayProfiles, ModesAreKeptPerNativeSize) {
  DisplayProfiles profiles;
  profiles.capture({display(1, "1-1-1", {0, 0}, true)});
  auto bigger = display(1, "1-1-1", {0, 0}, true);
  // The same display now reports a largest mode of 3000x1500, so its current mode is filed under a
  // second key.
  bigger.modes = {mode(1, 1000, 1000), mode(3, 3000, 3000)};
  profiles.capture({bigger});
  ASSERT_EQ(profiles.profiles.size(), 1u);
  // The profile was replaced, but the entry for the other native size was carried over from the
  // old one.
  EXPECT_EQ(profiles.profiles[0].members[0].modes,
            (std::map<std::string, SavedMode>{{"2000x1000", SavedMode(mode(1, 1000, 1000))},
                                              {"3000x1500", SavedMode(mode(1, 1000, 1000))}}));
}

TEST(DisplayProfiles, MirrorsAreRecordedByMemberIndex) {
  // 5 mirrors the virtual main display 9; 3 mirrors the physical display 1.
  auto virtualMain = display(9, "45917-1-1", {0, 0}, true, std::nullopt, true);
  auto onVirtual = display(5, "5-5-5", {0, 0}, false, 9);
  auto onPhysical = display(3, "3-3-3", {1000, 0}, false, 1);
  // Virtual displays get no member, so displays 1, 3 and 5 become members 0, 1 and 2 in the order
  // given.
  const auto profiles = captured({virtualMain, display(1, "1-1-1", {1000, 0}), onPhysical, onVirtual});
  const auto& members = profiles.profiles.at(0).members;
  ASSERT_EQ(members.size(), 3u);
  // The display ID 1 is translated into member index 0, which stays meaningful when IDs change.
  EXPECT_EQ(members[1].mirrorOf, 0);
  EXPECT_FALSE(members[1].isMain);
  EXPECT_TRUE(members[1].modes.empty());
  // The virtual display has no member index to point at, so the mirroring is dropped. Display 5
  // stands in for it and is recorded as main.
  EXPECT_EQ(members[2].mirrorOf, std::nullopt);
  EXPECT_TRUE(members[2].isMain);
  EXPECT_TRUE(members[2].modes.empty());
}

TEST(DisplayProfiles, MatchPrefersEqualKeysAndThenTheEarlierProfile) {
  DisplayProfiles profiles;
  // Both profiles pair with the current display (tier 2, same vendor and serial).
  profiles.profiles = {DisplayProfile{{{DisplayIdentity("16-1-5", "A", false), {}, true, std::nullopt, {}}}},
                       DisplayProfile{{{DisplayIdentity("16-2-5", "B", false), {}, true, std::nullopt, {}}}}};
  // 16-3-5 equals neither remembered key and pairs with both profiles through vendor 16 and serial
  // 5, so the earlier profile wins.
  EXPECT_EQ(profiles.match({display(1, "16-3-5", {0, 0}, true)}), (DisplayProfiles::Match{0, {{0, 0}}}));
  // An equal key in the second profile outweighs the first profile's earlier position.
  EXPECT_EQ(profiles.match({display(1, "16-2-5", {0, 0}, true)}), (DisplayProfiles::Match{1, {{0, 0}}}));
  // Virtual displays take no part.
  EXPECT_EQ(profiles.match({display(1, "16-2-5", {0, 0}, true), display(2, "45917-1-1", {0, 0}, false, std::nullopt, true)}),
            (DisplayProfiles::Match{1, {{0, 0}}}));
  EXPECT_FALSE(profiles.match({display(1, "17-3-5", {0, 0}, true)}));
}

TEST(DisplayProfiles, Json) {
  const auto profiles = captured({display(1, "1-1-1", {0, 0}, true), display(2, "2-2-2", {0, 0}, false, 1)});
  const Json json = profiles.toJson();
  EXPECT_EQ(json["profiles"][0]["members"][1]["mirrorOf"], 0);
  // A member that mirrors nothing leaves the key out instead of writing null.
  EXPECT_FALSE(json["profiles"][0]["members"][0].contains("mirrorOf"));
  EXPECT_EQ(json["profiles"][0]["members"][1]["origin"], Json::parse("[0.0, 0.0]"));
  EXPECT_EQ(DisplayProfiles::fromJson(json), profiles);

  Json noModes = json;
  // A member without modes cannot be read, which spoils the whole first profile.
  noModes["profiles"][0]["members"][0].erase("modes");
  Json good = json["profiles"][0];
  // The copy comes from the intact JSON and gets its own key, so the assertions below can tell
  // which profile survived.
  good["members"][0]["identity"]["hardwareKey"] = "7-7-7";
  noModes["profiles"].push_back(good);
  // The unreadable profile is skipped; the others survive.
  std::size_t skipped = 0;
  const auto lenient = DisplayProfiles::fromJson(noModes, &skipped);
  EXPECT_EQ(skipped, 1u);
  ASSERT_EQ(lenient.profiles.size(), 1u);
  EXPECT_EQ(lenient.profiles[0].members[0].identity.hardwareKey, "7-7-7");
  // Reading a single member is strict; the skipping happens only at the level of the profile list.
  EXPECT_THROW(DisplayProfile::Member::fromJson(noModes["profiles"][0]["members"][0]), DecodingError);
  // A missing or wrongly typed list is an error, not an empty set of profiles.
  EXPECT_THROW(DisplayProfiles::fromJson(Json::object()), DecodingError);
  EXPECT_THROW(DisplayProfiles::fromJson(Json::parse(R"({"profiles":{}})")), DecodingError);
}

}  // namespace
}  // namespace tarnivox
