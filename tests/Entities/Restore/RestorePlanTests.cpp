/*
 * Checks the plan worked out to bring the current displays back to a remembered arrangement:
 * mirroring, origins, modes and whether the main display changes. A typical test captures one desk
 * with remembered(), calls plan() with a second desk and a set of frozen display IDs, and compares
 * the parts of the result. Plans speak in the current display IDs, not those seen at capture. No
 * plan means that no profile matched, whereas an empty plan means that everything is already in
 * place.
 */
#include <gtest/gtest.h>

#include "Entities/Restore/DisplayProfiles.hpp"

namespace tarnivox {
namespace {

DisplayMode plainMode(std::int32_t id, std::int64_t width, double rate = 60) {
  return DisplayMode{.id = id, .width = width, .height = width / 2, .pixelWidth = width, .pixelHeight = width / 2,
                     .refreshRate = rate, .isUsableForDesktop = true};
}

DisplayState placed(DisplayID id, std::string key, Point origin, bool isMain = false,
                    std::optional<DisplayID> mirrorOf = std::nullopt, bool isVirtual = false) {
  DisplayPlacement placement(id, std::move(key), "Display " + std::to_string(id), false, isMain,
                             Rect(origin, {1000, 500}), std::nullopt, mirrorOf, 0, isVirtual, std::nullopt);
  // The three modes are unscaled and the first is the largest, so the native size is 1000x500.
  // Changing only the current mode keeps that size, and the remembered mode can still be looked
  // up.
  return DisplayState{placement, plainMode(1, 1000), {plainMode(1, 1000), plainMode(2, 800), plainMode(3, 600)},
                      std::nullopt};
}

DisplayProfiles remembered(const std::vector<DisplayState>& states) {
  DisplayProfiles profiles;
  profiles.capture(states);
  return profiles;
}

using Origins = std::map<DisplayID, Point>;

TEST(RestorePlan, NoMatchingProfileGivesNoPlan) {
  const auto profiles = remembered({placed(1, "1-1-1", {0, 0}, true)});
  // Vendors 1 and 2 differ, so the only profile cannot pair with this display.
  EXPECT_EQ(profiles.plan({placed(1, "2-2-2", {0, 0}, true)}, {}), std::nullopt);
  EXPECT_TRUE(RestorePlan{}.isEmpty());
}

TEST(RestorePlan, TheRememberedConfigurationNeedsNothing) {
  const std::vector<DisplayState> desk = {placed(1, "1-1-1", {0, 0}, true), placed(2, "2-2-2", {1000, 0})};
  const auto plan = remembered(desk).plan(desk, {});
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->isEmpty());
  // Within a point of the target nothing moves; a whole point off moves every display.
  auto nudged = desk;
  // 0.9 points on each axis stays below the threshold of one point.
  nudged[1].placement.frame = nudged[1].placement.frame.offsetBy(0.9, -0.9);
  EXPECT_TRUE(remembered(desk).plan(nudged, {})->isEmpty());
  nudged[1].placement.frame = desk[1].placement.frame.offsetBy(0, 1);
  // Display 1 already stands at its target but is listed too, because origins are planned for the
  // whole desk together.
  EXPECT_EQ(remembered(desk).plan(nudged, {})->origins, (Origins{{1, {0, 0}}, {2, {1000, 0}}}));
  EXPECT_FALSE(remembered(desk).plan(nudged, {})->changesMain);
}

TEST(RestorePlan, ChangingTheMainDisplay) {
  const auto profiles = remembered({placed(1, "1-1-1", {0, 0}, true), placed(2, "2-2-2", {-1000, 0})});
  // Display 1 is 1000 points to the right of display 2 both then and now. Only the zero point has
  // moved with the main display, and that alone requires new origins for both.
  const auto plan = profiles.plan({placed(1, "1-1-1", {1000, 0}), placed(2, "2-2-2", {0, 0}, true)}, {});
  EXPECT_EQ(plan->origins, (Origins{{1, {0, 0}}, {2, {-1000, 0}}}));
  EXPECT_TRUE(plan->changesMain);
}

TEST(RestorePlan, MirroringChanges) {
  // Remembered: 2 mirrors 1, 3 stands alone. Now: 3 mirrors 1 and 2 stands alone.
  const auto profiles = remembered(
      {placed(1, "1-1-1", {0, 0}, true), placed(2, "2-2-2", {0, 0}, false, 1), placed(3, "3-3-3", {1000, 0})});
  const std::vector<DisplayState> now = {placed(1, "1-1-1", {0, 0}, true), placed(2, "2-2-2", {1000, 0}),
                                         placed(3, "3-3-3", {0, 0}, false, 1)};
  const auto plan = profiles.plan(now, {});
  ASSERT_TRUE(plan);
  // The display that stops mirroring comes before the one that starts, although display 2 precedes
  // display 3 in the input. An empty target means that the display stands alone.
  EXPECT_EQ(plan->mirrors, (std::vector<MirrorSetting>{{3, std::nullopt}, {2, 1}}));
  // Mirroring changed, so the origins of every display that will not mirror are planned.
  EXPECT_EQ(plan->origins, (Origins{{1, {0, 0}}, {3, {1000, 0}}}));
  EXPECT_FALSE(plan->changesMain);
  // Display 3 mirrors now: no mode change for it even though its mode differs.
  EXPECT_TRUE(plan->modes.empty());
}

TEST(RestorePlan, FrozenDisplaysAreLeftAlone) {
  auto wide = placed(2, "2-2-2", {0, 0}, false, 1);
  const auto profiles = remembered({placed(1, "1-1-1", {0, 0}, true), wide});
  auto otherMode = placed(1, "1-1-1", {0, 0}, true);
  // Differs from the remembered 1000-wide mode, so there is a mode change to hold back while the
  // display is frozen.
  otherMode.mode = plainMode(2, 800);
  const std::vector<DisplayState> now = {otherMode, placed(2, "2-2-2", {1000, 0})};
  // Display 1 is frozen: no mode change, and 2 is not planned to mirror it; 1 is still positioned.
  const auto plan = profiles.plan(now, {1});
  EXPECT_TRUE(plan->mirrors.empty());
  EXPECT_TRUE(plan->modes.empty());
  // Since display 2 keeps standing alone, it gets an origin as well: the (0, 0) it was remembered
  // with as a mirror of display 1.
  EXPECT_EQ(plan->origins, (Origins{{1, {0, 0}}, {2, {0, 0}}}));
  // Unfrozen, 2 is planned to mirror 1 and 1 gets its remembered mode back.
  const auto free = profiles.plan(now, {});
  EXPECT_EQ(free->mirrors, (std::vector<MirrorSetting>{{2, 1}}));
  EXPECT_EQ(free->modes, (std::map<DisplayID, DisplayMode>{{1, plainMode(1, 1000)}}));
  // Display 2 will mirror now and so has no origin of its own in the plan.
  EXPECT_EQ(free->origins, (Origins{{1, {0, 0}}}));
}

TEST(RestorePlan, MirroringOntoAVirtualDisplayIsNotTouched) {
  // A HiDPI backing 9 is main and display 1 mirrors it.
  const auto profiles = remembered({placed(1, "1-1-1", {0, 0}, true), placed(2, "2-2-2", {1000, 0})});
  // Remembered as standing alone in a 1000-wide mode, display 1 now mirrors a virtual display in a
  // 600-wide one. Neither difference may be planned away, since that would pull it off its
  // backing.
  auto onBacking = placed(1, "1-1-1", {0, 0}, false, 9);
  onBacking.mode = plainMode(3, 600);
  const std::vector<DisplayState> now = {placed(9, "45917-1-1", {0, 0}, true, std::nullopt, true), onBacking,
                                         placed(2, "2-2-2", {1500, 0})};
  const auto plan = profiles.plan(now, {});
  EXPECT_TRUE(plan->mirrors.empty());
  EXPECT_TRUE(plan->modes.empty());
  // The backing takes display 1's remembered place.
  EXPECT_EQ(plan->origins, (Origins{{9, {0, 0}}, {2, {1000, 0}}}));
  // Display 1 was remembered as main and its backing is main now, which counts as the same main
  // display.
  EXPECT_FALSE(plan->changesMain);
}

TEST(RestorePlan, AnUnmirroredVirtualDisplayStopsPositioning) {
  const auto profiles = remembered({placed(1, "1-1-1", {0, 0}, true), placed(2, "2-2-2", {1000, 0}, false, 1)});
  auto otherMode = placed(1, "1-1-1", {0, 0}, true);
  otherMode.mode = plainMode(2, 800);
  const auto plan = profiles.plan(
      {otherMode, placed(2, "2-2-2", {1000, 0}), placed(9, "45917-1-1", {3000, 0}, false, std::nullopt, true)}, {});
  // Nothing mirrors display 9, so it stands for no remembered display and has no known place.
  // Origins are then left out altogether, although the mirroring change would otherwise call for
  // them, while mirroring and modes are still planned.
  EXPECT_TRUE(plan->origins.empty());
  EXPECT_FALSE(plan->changesMain);
  EXPECT_EQ(plan->mirrors, (std::vector<MirrorSetting>{{2, 1}}));
  EXPECT_EQ(plan->modes, (std::map<DisplayID, DisplayMode>{{1, plainMode(1, 1000)}}));
}

TEST(RestorePlan, AModeThatIsNoLongerOfferedIsNotPlanned) {
  const auto profiles = remembered({placed(1, "1-1-1", {0, 0}, true)});
  auto now = placed(1, "1-1-1", {0, 0}, true);
  now.mode = plainMode(2, 800);
  now.modes[0].refreshRate = 50;  // the remembered 60 Hz mode is gone; same native size
  // 50 Hz is too far from the saved 60 Hz to match, so display 1 stays in its 800-wide mode.
  EXPECT_TRUE(profiles.plan({now}, {})->isEmpty());
  now.modes[0].refreshRate = 59.94;
  // 59.94 Hz lies within half a hertz of 60. The planned mode is the one on offer, with its own
  // rate, not the saved one.
  EXPECT_EQ(profiles.plan({now}, {})->modes.at(1).refreshRate, 59.94);
}

TEST(RestorePlan, AMonitorWithANewModelNumberGetsItsMirrorAndOriginsBack) {
  // The external monitor was remembered as 16-100-777 mirroring the built-in panel.
  const auto profiles = remembered({placed(1, "610-1-0", {0, 0}, true), placed(2, "16-100-777", {0, 0}, false, 1),
                                    placed(3, "30-3-3", {-1000, 200})});
  // It comes back reporting another model number, standing on its own.
  const std::vector<DisplayState> now = {placed(4, "610-1-0", {0, 0}, true), placed(5, "16-200-777", {1000, 0}),
                                         placed(6, "30-3-3", {2000, 0})};
  const auto match = profiles.match(now);
  ASSERT_TRUE(match);
  // The pairs lead from member index to index in the current list. The second comes from vendor 16
  // and serial 777, since the model part changed from 100 to 200.
  EXPECT_EQ(match->pairs, (std::map<std::int64_t, std::int64_t>{{0, 0}, {1, 1}, {2, 2}}));
  const auto plan = profiles.plan(now, {});
  ASSERT_TRUE(plan);
  // The remembered mirroring of display 2 onto 1 is expressed with the IDs that the paired
  // displays have now, 5 and 4.
  EXPECT_EQ(plan->mirrors, (std::vector<MirrorSetting>{{5, 4}}));
  // Display 5 is absent because it will mirror, and display 6 goes from (2000, 0) back to its
  // remembered place.
  EXPECT_EQ(plan->origins, (Origins{{4, {0, 0}}, {6, {-1000, 200}}}));
  EXPECT_FALSE(plan->changesMain);
}

}  // namespace
}  // namespace tarnivox
