/*
 * Checks how ResolutionGroup gathers display modes into entries for a resolution picker, and how
 * such a list is shortened, reordered and searched. Small builders make modes and groups, and two
 * larger lists imitate a notched panel and a 4K monitor, shuffled so that the expected order can't
 * come from the input. Results are mostly compared through group IDs, which hold the size in
 * points and a HiDPI suffix. The later tests build groups by hand, so they do not depend on the
 * grouping step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Entities/Display/ResolutionGroup.hpp"

namespace tarnivox {
namespace {

// The static counter gives each mode a new ID, so two modes with the same size and rate can still
// be told apart.
DisplayMode numberedMode(std::int64_t w, std::int64_t h, std::int64_t pw, std::int64_t ph, double hz = 60,
                         bool usable = true) {
  static std::int32_t nextID = 1;
  return {nextID++, w, h, pw, ph, hz, usable};
}
DisplayMode sharp(std::int64_t w, std::int64_t h, double hz = 60) { return numberedMode(w, h, 2 * w, 2 * h, hz); }
DisplayMode plain(std::int64_t w, std::int64_t h, double hz = 60) { return numberedMode(w, h, w, h, hz); }

// The group holds one 60 Hz mode, with twice the pixels per side for HiDPI and equal pixels
// otherwise, so that the flag and the mode agree.
ResolutionGroup group(std::int64_t w, std::int64_t h, bool hiDPI) {
  return {w, h, hiDPI, {hiDPI ? sharp(w, h) : plain(w, h)}};
}

std::vector<std::string> ids(const std::vector<ResolutionGroup>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) out.push_back(g.id());
  return out;
}

// Works on its own copy of the list. The fixed seed gives the same order on each run with the same
// library, so a failure can be repeated.
std::vector<DisplayMode> shuffled(std::vector<DisplayMode> modes) {
  std::mt19937 random(7);
  std::shuffle(modes.begin(), modes.end(), random);
  return modes;
}

// A 14-inch notched built-in panel: 3024 by 1964 pixels, every size also below the notch.
std::vector<DisplayMode> notchedPanelModes() {
  std::vector<DisplayMode> modes;
  // Eight HiDPI and four plain sizes at six rates make 12 groups of six modes. 59.94 and 60 stay
  // apart, as do 47.95 and 48, because they differ in hundredths.
  for (const double hz : {120.0, 60.0, 59.94, 50.0, 48.0, 47.95}) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1800, 1169}, {1800, 1125}, {1512, 982}, {1512, 945},
                                                                {1352, 878}, {1352, 845}, {1147, 745}, {1147, 716}})
      modes.push_back(sharp(w, h, hz));
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{3024, 1964}, {3024, 1890}, {1512, 982}, {1512, 945}})
      modes.push_back(plain(w, h, hz));
  }
  // Not usable for the desktop, so 1024x640 must be absent from the groups.
  modes.push_back(numberedMode(1024, 640, 1024, 640, 60, false));
  return shuffled(modes);
}

// A 27-inch 4K monitor with its scaled HiDPI sizes and the usual television rates.
std::vector<DisplayMode> fourKMonitorModes() {
  std::vector<DisplayMode> modes;
  // Five HiDPI and six plain sizes give 11 groups; the rates add modes but no groups.
  for (const double hz : {60.0, 59.94, 50.0, 30.0, 29.97, 24.0, 23.976}) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{3200, 1800}, {3008, 1692}, {2560, 1440}, {1920, 1080},
                                                                {1280, 720}})
      modes.push_back(sharp(w, h, hz));
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{3840, 2160}, {2560, 1440}, {1920, 1080}, {1600, 900},
                                                                {1280, 720}, {1024, 768}})
      modes.push_back(plain(w, h, hz));
  }
  modes.push_back(numberedMode(640, 480, 640, 480, 60, false));
  return shuffled(modes);
}

TEST(ResolutionGroupTests, NotchedPanelGroupsComeInPickerOrder) {
  // Groups run from wide to narrow, then from tall to short, and only then HiDPI before plain:
  // 1512x982 comes ahead of 1512x945@hidpi.
  const auto groups = ResolutionGroup::groups(notchedPanelModes());
  EXPECT_EQ(ids(groups), (std::vector<std::string>{"3024x1964", "3024x1890", "1800x1169@hidpi", "1800x1125@hidpi",
                                                   "1512x982@hidpi", "1512x982", "1512x945@hidpi", "1512x945",
                                                   "1352x878@hidpi", "1352x845@hidpi", "1147x745@hidpi",
                                                   "1147x716@hidpi"}));
  for (const auto& g : groups) {
    // Also makes sure that front and back below have something to return.
    ASSERT_EQ(g.modes.size(), 6u) << g.id();
    EXPECT_EQ(g.modes.front().refreshRate, 120.0);
    EXPECT_EQ(g.modes.back().refreshRate, 47.95);
    for (const auto& m : g.modes) EXPECT_TRUE(g.contains(m));
  }
}

TEST(ResolutionGroupTests, FourKMonitorGroupsComeInPickerOrder) {
  const auto groups = ResolutionGroup::groups(fourKMonitorModes());
  EXPECT_EQ(ids(groups), (std::vector<std::string>{"3840x2160", "3200x1800@hidpi", "3008x1692@hidpi",
                                                   "2560x1440@hidpi", "2560x1440", "1920x1080@hidpi", "1920x1080",
                                                   "1600x900", "1280x720@hidpi", "1280x720", "1024x768"}));
}

TEST(ResolutionGroupTests, NoUsableModesGiveNoGroups) {
  EXPECT_TRUE(ResolutionGroup::groups({}).empty());
  // A list that has modes, none of them usable, ends up the same as an empty one.
  const std::vector<DisplayMode> unusable{numberedMode(1920, 1080, 1920, 1080, 60, false)};
  EXPECT_TRUE(ResolutionGroup::groups(unusable).empty());
}

TEST(ResolutionGroupTests, DuplicatesCollapseByRateInHundredths) {
  const auto first = plain(1920, 1080, 60.0);
  // In hundredths, 59.999 and 60.004 both round to 6000 and join the first mode, while 59.94 gives
  // 5994 and stays. Cutting off the decimals instead would put 59.999 at 5999 and leave three
  // modes.
  const std::vector<DisplayMode> modes{first, plain(1920, 1080, 60.0), plain(1920, 1080, 59.999),
                                       plain(1920, 1080, 59.94), plain(1920, 1080, 60.004)};
  const auto groups = ResolutionGroup::groups(modes);
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].modes.size(), 2u);
  EXPECT_EQ(groups[0].modes[0], first);  // the first occurrence survives
  EXPECT_EQ(groups[0].modes[1].refreshRate, 59.94);
}

TEST(ResolutionGroupTests, SameSizeBothWaysMakesTwoGroupsHiDPIFirst) {
  // The plain mode comes first in the input, so the expected order can't be a leftover of it.
  const std::vector<DisplayMode> modes{plain(1440, 900), sharp(1440, 900)};
  const auto groups = ResolutionGroup::groups(modes);
  EXPECT_EQ(ids(groups), (std::vector<std::string>{"1440x900@hidpi", "1440x900"}));
}

TEST(ResolutionGroupTests, ModesAreOrderedByRateThenPixelWidth) {
  // With 1.5 pixels per point this mode still counts as HiDPI and shares a group with the 2×
  // modes. Inside the group the higher rate leads, and at 60 Hz the 3840-pixel mode precedes the
  // 2880-pixel one.
  const auto narrow = numberedMode(1920, 1080, 2880, 1620, 60);
  const auto wide = numberedMode(1920, 1080, 3840, 2160, 60);
  const std::vector<DisplayMode> modes{sharp(1920, 1080, 50), narrow, sharp(1920, 1080, 120), wide};
  const auto groups = ResolutionGroup::groups(modes);
  ASSERT_EQ(groups.size(), 1u);
  std::vector<std::pair<double, std::int64_t>> order;
  for (const auto& m : groups[0].modes) order.emplace_back(m.refreshRate, m.pixelWidth);
  EXPECT_EQ(order, (std::vector<std::pair<double, std::int64_t>>{{120, 3840}, {60, 3840}, {60, 2880}, {50, 3840}}));
}

TEST(ResolutionGroupTests, PreferredModeKeepsTheExactRate) {
  const ResolutionGroup g{1920, 1080, false, {plain(1920, 1080, 60), plain(1920, 1080, 50), plain(1920, 1080, 24)}};
  EXPECT_EQ(g.preferredMode(plain(2560, 1440, 50)).refreshRate, 50);
  // 49.99 has no exact partner, so the choice falls back to 60, the first mode of the group, and
  // not to the nearby 50.
  EXPECT_EQ(g.preferredMode(plain(2560, 1440, 49.99)).refreshRate, 60);
  EXPECT_EQ(g.preferredMode(std::nullopt).refreshRate, 60);
}

TEST(ResolutionGroupTests, ContainsIgnoresTheRate) {
  const ResolutionGroup g{1920, 1080, true, {sharp(1920, 1080, 60)}};
  // No 144 Hz mode is in the group; size and HiDPI kind decide.
  EXPECT_TRUE(g.contains(sharp(1920, 1080, 144)));
  EXPECT_FALSE(g.contains(plain(1920, 1080, 60)));
  EXPECT_FALSE(g.contains(sharp(1920, 1200, 60)));
}

TEST(ResolutionGroupTests, CompactByLimit) {
  // Reference width: the largest pixel width, 5120 (the 2560-point HiDPI group).
  const std::vector<ResolutionGroup> groups{group(3840, 2160, false), group(2560, 1440, true), group(1920, 1080, true),
                                            group(1920, 1080, false), group(1280, 720, true), group(800, 600, false)};
  // A limit at or above the number of groups returns the list unchanged.
  EXPECT_EQ(ResolutionGroup::compact(groups, std::nullopt, 6), groups);
  EXPECT_EQ(ResolutionGroup::compact(groups, std::nullopt, 10), groups);
  EXPECT_TRUE(ResolutionGroup::compact(groups, std::nullopt, 0).empty());
  // HiDPI first, by closeness of twice their width to 5120; the result keeps the input order.
  EXPECT_EQ(ids(ResolutionGroup::compact(groups, std::nullopt, 3)),
            (std::vector<std::string>{"2560x1440@hidpi", "1920x1080@hidpi", "1280x720@hidpi"}));
  // Kind counts before distance: with a limit of 3, 1280x720@hidpi is 2560 pixels off the
  // reference and still beats plain 3840x2160, which is only 1280 off. With 2 it is the HiDPI size
  // that drops out. When a current mode is given, its group takes one of the places within the
  // limit, and its 75 Hz need not be in the group.
  EXPECT_EQ(ids(ResolutionGroup::compact(groups, std::nullopt, 2)),
            (std::vector<std::string>{"2560x1440@hidpi", "1920x1080@hidpi"}));
  // The current mode's group survives although it is the farthest.
  EXPECT_EQ(ids(ResolutionGroup::compact(groups, plain(800, 600, 75), 2)),
            (std::vector<std::string>{"2560x1440@hidpi", "800x600"}));
  // Equally far from the reference: the earlier one wins.
  const std::vector<ResolutionGroup> ties{group(3000, 1700, false), group(4000, 2250, false),
                                          group(3000, 2000, false)};
  // The reference here is 4000, so both 3000-wide groups are 1000 off. The closest group,
  // 4000x2250, is still listed second because selection does not change the input order.
  EXPECT_EQ(ids(ResolutionGroup::compact(ties, std::nullopt, 2)), (std::vector<std::string>{"3000x1700", "4000x2250"}));
}

TEST(ResolutionGroupTests, CompactWithPinsPutsPinsFirst) {
  std::vector<ResolutionGroup> groups;
  // The reference is 2 × 3200 = 6400, which makes 1600 and 1280 the farthest HiDPI sizes and the
  // two that miss the six places.
  for (const int w : {3200, 2880, 2560, 2304, 2048, 1920, 1600, 1280}) groups.push_back(group(w, w * 9 / 16, true));
  groups.push_back(group(1024, 768, false));
  const std::set<std::string> pinned{"1024x768", "640x480"};
  const auto result = ResolutionGroup::compact(groups, std::nullopt, pinned);
  // Six best by closeness to 6400 pixels, plus the pin, which comes first; the unknown pin is ignored.
  EXPECT_EQ(ids(result), (std::vector<std::string>{"1024x768", "3200x1800@hidpi", "2880x1620@hidpi",
                                                   "2560x1440@hidpi", "2304x1296@hidpi", "2048x1152@hidpi",
                                                   "1920x1080@hidpi"}));
  // Pins keep the order of the groups, not that of the set, where "1280x720@hidpi" sorts first.
  EXPECT_EQ(ids(ResolutionGroup::pinnedFirst(groups, {"1280x720@hidpi", "1600x900@hidpi"})).front(),
            "1600x900@hidpi");
}

TEST(ResolutionGroupTests, NotchPairs) {
  const std::vector<ResolutionGroup> groups{group(1512, 982, true), group(1512, 945, true), group(1512, 945, false),
                                            group(1512, 850, true)};
  // Partners share width and kind, and the lower height is 93 to 98.5 % of the greater: 945 / 982
  // is about 0.962. The relation holds from either side, as the next line shows.
  EXPECT_EQ(groups[0].notchPair(groups), groups[1]);
  EXPECT_EQ(groups[1].notchPair(groups), groups[0]);
  EXPECT_EQ(groups[3].notchPair(groups), std::nullopt);  // 850 / 945 is about 0.899
  EXPECT_EQ(groups[2].notchPair(groups), std::nullopt);  // no plain partner, never itself
  // The ends of the band: 0.93 and 0.985 count, 0.929 and 0.986 do not.
  const std::vector<ResolutionGroup> band{group(1000, 930, false), group(1000, 985, false), group(1000, 929, false),
                                          group(1000, 986, false)};
  // At a height of 1000 the partner's height reads directly as the ratio in thousandths, which
  // puts the cases exactly on and just outside the limits.
  const ResolutionGroup full = group(1000, 1000, false);
  EXPECT_EQ(full.notchPair(std::vector{band[0]}), band[0]);
  EXPECT_EQ(full.notchPair(std::vector{band[1]}), band[1]);
  EXPECT_EQ(full.notchPair(std::vector{band[2], band[3]}), std::nullopt);
}

TEST(ResolutionGroupTests, EqualGroupsHashAlike) {
  const auto a = group(1920, 1080, true);
  // A copy keeps the mode's ID; a second call of group would make a mode with a new one.
  auto b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<ResolutionGroup>{}(a), std::hash<ResolutionGroup>{}(b));
  // The modes are part of equality, not just size and kind. The hashes are not compared after
  // this, since unequal groups may share one.
  b.modes[0].refreshRate = 59.94;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tarnivox
