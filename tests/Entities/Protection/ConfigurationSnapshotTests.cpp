/*
 * Checks the memory of a protected display setup and how deviations from it are found. capture()
 * takes the current displays, the keys whose mode, rotation and profile are protected, the keys
 * whose arrangement is protected, and an earlier snapshot whose entries may carry over. drift()
 * compares current displays with a snapshot and returns the corrections that would restore it.
 * Snapshots refer to displays by hardware key, corrections by the current display id.
 * matchingMode() picks an offered mode for a remembered one, and the last test fixes the JSON
 * form.
 */
#include <gtest/gtest.h>

#include "Entities/Protection/ConfigurationSnapshot.hpp"

namespace tarnivox {
namespace {

// Height is always half the width and the pixel size equals the point size, so tests can vary
// width, rate and usability alone.
DisplayMode mode(std::int32_t id, std::int64_t width, double rate = 60, bool usable = true) {
  return DisplayMode{.id = id, .width = width, .height = width / 2, .pixelWidth = width, .pixelHeight = width / 2,
                     .refreshRate = rate, .isUsableForDesktop = usable};
}

// Builds a display currently in mode 1 that also offers mode 2, with no profile set. The frame
// stays 1000 by 500 even when a test changes the mode afterwards.
DisplayState state(DisplayID id, Point origin, bool isMain = false, std::optional<DisplayID> mirrorOf = std::nullopt) {
  DisplayPlacement placement(id, "16-" + std::to_string(id) + "-1", "D" + std::to_string(id), false, isMain,
                             Rect(origin, {1000, 500}), std::nullopt, mirrorOf, 0, false, std::nullopt);
  return DisplayState{placement, mode(1, 1000), {mode(1, 1000), mode(2, 2000)}, std::nullopt};
}

// Must build the same string as state() does, since the snapshots are looked up by it.
std::string key(DisplayID id) { return "16-" + std::to_string(id) + "-1"; }

TEST(ConfigurationSnapshot, MatchingModePrefersUsableThenNearestThenFirst) {
  const SavedMode saved{1000, 500, 1000, 500, 60};
  // Being usable for the desktop outranks the rate: mode 1 matches 60 exactly but loses to the
  // usable mode at 59.6.
  EXPECT_EQ(ConfigurationSnapshot::matchingMode({mode(1, 1000, 60, false), mode(2, 1000, 59.6, true)}, saved)->id, 2);
  EXPECT_EQ(ConfigurationSnapshot::matchingMode({mode(1, 1000, 60.2), mode(2, 1000, 59.8), mode(3, 1000, 60)}, saved)->id,
            3);
  // Both rates are 0.1 away from 60, so the earlier one in the list wins.
  EXPECT_EQ(ConfigurationSnapshot::matchingMode({mode(1, 1000, 59.9), mode(2, 1000, 60.1)}, saved)->id, 1);
  // A rate of 61 is too far from 60 to match, and the other mode has the wrong size, so nothing is
  // returned.
  EXPECT_EQ(ConfigurationSnapshot::matchingMode({mode(1, 1000, 61), mode(2, 2000, 60)}, saved), std::nullopt);
}

TEST(ConfigurationSnapshot, ArrangementDriftNeedsAWholePoint) {
  const std::vector<DisplayState> desk = {state(1, {0, 0}, true), state(2, {1000, 0})};
  // Only display 2 is protected, yet the origins of both are stored, because its position has
  // meaning only relative to the main display.
  const auto snapshot = ConfigurationSnapshot::capture(desk, {}, {key(2)}, {});
  ASSERT_TRUE(snapshot.arrangement);
  EXPECT_EQ(snapshot.arrangement->origins, (std::map<std::string, Point>{{key(1), {0, 0}}, {key(2), {1000, 0}}}));
  EXPECT_EQ(snapshot.arrangement->protectedKeys, std::set<std::string>{key(2)});

  EXPECT_TRUE(ConfigurationSnapshot::drift({state(1, {0, 0}, true), state(2, {1000.5, 0})}, snapshot).empty());
  EXPECT_TRUE(ConfigurationSnapshot::drift({state(1, {0, 0}, true), state(2, {1000, -0.9})}, snapshot).empty());
  const auto corrections = ConfigurationSnapshot::drift({state(1, {0, 0}, true), state(2, {1000, 1})}, snapshot);
  ASSERT_EQ(corrections.size(), 1u);
  // The correction lists the origin of each display in the arrangement, including the main one
  // that did not move.
  EXPECT_EQ(corrections[0], Correction::arrangement({{1, {0, 0}}, {2, {1000, 0}}}));
  // Measured from the main display, so a moved main display drifts the others.
  EXPECT_EQ(ConfigurationSnapshot::drift({state(1, {-5, 0}, true), state(2, {1000, 0})}, snapshot).size(), 1u);
}

TEST(ConfigurationSnapshot, NoArrangementCorrectionWhileMirroringOrWithOtherDisplays) {
  const auto snapshot = ConfigurationSnapshot::capture({state(1, {0, 0}, true), state(2, {1000, 0})}, {key(2)},
                                                       {key(1), key(2)}, {});
  // A display added: no arrangement correction, but the mode pass still runs.
  auto wrongMode = state(2, {1000, 9});
  // The display is now off by 9 points and in the wrong mode, so the single mode correction below
  // shows that only the arrangement check was skipped.
  wrongMode.mode = mode(2, 2000);
  const auto added = ConfigurationSnapshot::drift({state(1, {0, 0}, true), wrongMode, state(3, {0, 500})}, snapshot);
  EXPECT_EQ(added, (std::vector<Correction>{Correction::mode(2, mode(1, 1000))}));
  // Anything mirroring: no arrangement correction, and the mirror itself gets nothing.
  auto mirror = wrongMode;
  mirror.placement.mirrorOf = 1;
  EXPECT_TRUE(ConfigurationSnapshot::drift({state(1, {0, 9}, true), mirror}, snapshot).empty());
}

TEST(ConfigurationSnapshot, ModeCorrections) {
  ConfigurationSnapshot snapshot;
  snapshot.modes[key(1)] = SavedMode{2000, 1000, 2000, 1000, 60};
  auto noMode = state(1, {0, 0}, true);
  // A display that reports no current mode counts as drifted, and the remembered size leads to
  // offered mode 2.
  noMode.mode.reset();
  EXPECT_EQ(ConfigurationSnapshot::drift({noMode}, snapshot), (std::vector<Correction>{Correction::mode(1, mode(2, 2000))}));
  auto nothingOffered = noMode;
  // Without an offered mode that matches there is nothing to switch to, so no correction is made.
  nothingOffered.modes = {mode(1, 1000)};
  EXPECT_TRUE(ConfigurationSnapshot::drift({nothingOffered}, snapshot).empty());
  auto matching = state(1, {0, 0}, true);
  // Id 7 is not among the offered modes. The current mode is judged by size and by a rate near
  // enough to 60, not by its id.
  matching.mode = mode(7, 2000, 59.94);
  EXPECT_TRUE(ConfigurationSnapshot::drift({matching}, snapshot).empty());
}

TEST(ConfigurationSnapshot, RotationAndProfileCorrections) {
  ConfigurationSnapshot snapshot;
  snapshot.rotations[key(1)] = 90;
  // An entry without a value differs from no entry at all: the first restores the default profile,
  // the second leaves the profile alone.
  snapshot.profiles[key(1)] = std::nullopt;  // remembered: the default profile
  auto custom = state(1, {0, 0}, true);
  custom.profile = "file:///Library/ColorSync/Profiles/Custom.icc";
  const auto corrections = ConfigurationSnapshot::drift({custom, state(2, {1000, 0})}, snapshot);
  // Rotation comes before profile in the expected list, and display 2, which has no entries, gets
  // nothing.
  EXPECT_EQ(corrections, (std::vector<Correction>{Correction::rotation(1, 90), Correction::profile(1, std::nullopt)}));
  // No entry for the key: the profile is never corrected.
  ConfigurationSnapshot rotationOnly;
  rotationOnly.rotations[key(1)] = 0;
  EXPECT_TRUE(ConfigurationSnapshot::drift({custom}, rotationOnly).empty());
}

TEST(ConfigurationSnapshot, CaptureKeepsOfflineEntriesAndDropsUnprotectedOnes) {
  ConfigurationSnapshot previous;
  // Key 8 stays protected but is offline, so its old entries carry over. Key 9 is no longer in the
  // protected set, so its entries go.
  previous.modes = {{key(8), SavedMode{1, 1, 1, 1, 60}}, {key(9), SavedMode{2, 2, 2, 2, 60}}};
  previous.rotations = {{key(8), 90}, {key(9), 180}};
  previous.profiles = {{key(8), "file:///a.icc"}, {key(9), std::nullopt}};
  auto rotated = state(1, {0, 0}, true);
  rotated.placement.rotation = 270;
  const auto snapshot =
      ConfigurationSnapshot::capture({rotated, state(2, {1000, 0}, false, 1)}, {key(1), key(2), key(8)}, {}, previous);
  // Key 2 is protected and online but mirrors display 1, so it gets no entry. Key 1 is recorded
  // from its current state.
  EXPECT_EQ(snapshot.modes, (std::map<std::string, SavedMode>{{key(1), SavedMode(mode(1, 1000))},
                                                              {key(8), SavedMode{1, 1, 1, 1, 60}}}));
  EXPECT_EQ(snapshot.rotations, (std::map<std::string, std::int64_t>{{key(1), 270}, {key(8), 90}}));
  EXPECT_EQ(snapshot.profiles,
            (std::map<std::string, std::optional<std::string>>{{key(1), std::nullopt}, {key(8), "file:///a.icc"}}));
  EXPECT_FALSE(snapshot.arrangement);
}

TEST(ConfigurationSnapshot, CaptureOfTheArrangement) {
  ConfigurationSnapshot previous;
  previous.arrangement = SavedArrangement{{{key(1), {0, 0}}, {key(2), {-1000, 0}}}, {key(1), key(2)}};
  // Every arrangement-protected display mirrors: the old origins stay, narrowed to the keys held.
  const auto mirrored =
      ConfigurationSnapshot::capture({state(1, {0, 0}, true), state(2, {0, 0}, false, 1)}, {}, {key(2)}, previous);
  EXPECT_EQ(mirrored.arrangement, (SavedArrangement{previous.arrangement->origins, {key(2)}}));
  // A protected display that is offline drops out of a newly captured arrangement.
  const auto fresh = ConfigurationSnapshot::capture({state(1, {0, 0}, true)}, {}, {key(1), key(2)}, previous);
  // The new origins replace the old map instead of merging with it, so the former position of
  // display 2 is gone as well.
  EXPECT_EQ(fresh.arrangement, (SavedArrangement{{{key(1), {0, 0}}}, {key(1)}}));
  // No arrangement keys: no arrangement.
  EXPECT_FALSE(ConfigurationSnapshot::capture({state(1, {0, 0}, true)}, {}, {}, previous).arrangement);
  // Two displays sharing a hardware key are never captured as an arrangement.
  auto twin = state(2, {1000, 0});
  // Origins are stored by hardware key, so one map could not hold separate positions for these two
  // displays.
  twin.placement.hardwareKey = key(1);
  const auto twins = ConfigurationSnapshot::capture({state(1, {0, 0}, true), twin}, {}, {key(1)}, {});
  EXPECT_FALSE(twins.arrangement);
}

TEST(ConfigurationSnapshot, JsonForm) {
  ConfigurationSnapshot snapshot;
  snapshot.modes[key(1)] = SavedMode{1, 2, 3, 4, 60};
  snapshot.profiles = {{key(1), std::nullopt}, {key(2), "file:///p.icc"}};
  // Empty rotations are still written, a remembered default profile becomes null, and a missing
  // arrangement is left out entirely.
  EXPECT_EQ(snapshot.toJson(), Json::parse(R"({"modes":{"16-1-1":{"width":1,"height":2,"pixelWidth":3,"pixelHeight":4,
    "refreshRate":60.0}},"rotations":{},"profiles":{"16-1-1":null,"16-2-1":"file:///p.icc"}})"));
  snapshot.arrangement = SavedArrangement{{{key(1), {0, 0}}, {key(2), {-1.5, 2}}}, {key(2)}};
  snapshot.rotations[key(2)] = 90;
  EXPECT_EQ(snapshot.toJson()["arrangement"], Json::parse(R"({"origins":{"16-1-1":[0.0,0.0],"16-2-1":[-1.5,2.0]},
    "protected":["16-2-1"]})"));
  EXPECT_EQ(ConfigurationSnapshot::fromJson(snapshot.toJson()), snapshot);

  // Only "modes" is required. The other parts read as empty when their keys are missing, whereas
  // an arrangement that is present must have both origins and "protected".
  const auto old = ConfigurationSnapshot::fromJson(Json::parse(R"({"modes":{}})"));
  EXPECT_TRUE(old.rotations.empty());
  EXPECT_TRUE(old.profiles.empty());
  EXPECT_FALSE(old.arrangement);
  EXPECT_THROW(ConfigurationSnapshot::fromJson(Json::parse(R"({"rotations":{}})")), DecodingError);
  EXPECT_THROW(ConfigurationSnapshot::fromJson(Json::parse(R"({"modes":{},"arrangement":{"origins":{}}})")),
               DecodingError);
}

}  // namespace
}  // namespace tarnivox
