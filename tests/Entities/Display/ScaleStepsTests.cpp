/*
 * Checks how a display's resolution groups are cut down to a short ascending list of sizes to
 * offer. nativePixels derives the panel's pixel size from the groups' modes; scaleSteps takes its
 * shape to filter the groups, prefers HiDPI ones, thins them to the limit and last makes room for
 * the group of the current mode. Most inputs are listed from large to small, so the expected ids
 * prove the sorting too. An id is the point size, with "@hidpi" added for HiDPI groups.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Entities/Display/ResolutionGroup.hpp"

namespace tarnivox {
namespace {

// Two pixels per point each way: 1920 by 1080 points become 3840 by 2160 pixels.
DisplayMode hiDPIMode(std::int64_t w, std::int64_t h, double hz = 60) { return {1, w, h, 2 * w, 2 * h, hz, true}; }
DisplayMode plainMode(std::int64_t w, std::int64_t h, double hz = 60) { return {1, w, h, w, h, hz, true}; }

ResolutionGroup groupOf(std::int64_t w, std::int64_t h, bool hiDPI) {
  return {w, h, hiDPI, {hiDPI ? hiDPIMode(w, h) : plainMode(w, h)}};
}
// The division is exact for multiples of 16, such as 1600, which gives 900. Another width would
// lose a fraction and drift slightly from the 16:9 shape.
ResolutionGroup sharp169(std::int64_t w) { return groupOf(w, w * 9 / 16, true); }
ResolutionGroup plain169(std::int64_t w) { return groupOf(w, w * 9 / 16, false); }

std::vector<std::string> groupIDs(const std::vector<ResolutionGroup>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) out.push_back(g.id());
  return out;
}

TEST(NativePixelsTests, LargestPlainModeWinsOverAnyHiDPIMode) {
  EXPECT_EQ(ResolutionGroup::nativePixels({}), std::nullopt);
  const std::vector<ResolutionGroup> empty{{1920, 1080, false, {}}};
  EXPECT_EQ(ResolutionGroup::nativePixels(empty), std::nullopt);
  const std::vector<ResolutionGroup> allSharp{sharp169(1280), sharp169(1920), sharp169(1600)};
  EXPECT_EQ(ResolutionGroup::nativePixels(allSharp), (PixelSize{3840, 2160}));
  // The HiDPI group reaches 3840 by 2160 pixels, yet the plain 1280 by 720 mode decides: HiDPI
  // modes count only when there is no plain one.
  const std::vector<ResolutionGroup> mixed{sharp169(1920), plain169(1280)};
  EXPECT_EQ(ResolutionGroup::nativePixels(mixed), (PixelSize{1280, 720}));
  // Equal areas: the first one met.
  const std::vector<ResolutionGroup> tie{groupOf(1600, 900, false), groupOf(1200, 1200, false)};
  // Both groups cover 1,440,000 pixels, so a later group must be strictly larger to take over.
  EXPECT_EQ(ResolutionGroup::nativePixels(tie), (PixelSize{1600, 900}));
}

TEST(ScaleStepsTests, NothingWithoutNativeSizeOrWithALimitBelowTwo) {
  const std::vector<ResolutionGroup> groups{sharp169(1280), sharp169(1920), plain169(3840)};
  EXPECT_TRUE(ResolutionGroup::scaleSteps(groups, std::nullopt, 1).empty());
  EXPECT_TRUE(ResolutionGroup::scaleSteps(groups, std::nullopt, 0).empty());
  // The native size comes from the groups' modes alone, so passing a current mode does not help
  // when the only group has none.
  const std::vector<ResolutionGroup> noModes{{1920, 1080, false, {}}};
  EXPECT_TRUE(ResolutionGroup::scaleSteps(noModes, plainMode(1920, 1080), 5).empty());
}

TEST(ScaleStepsTests, OnlyGroupsOfTheNativeShape) {
  // 1366 by 768 is a step of a 1920 by 1080 panel (off by about 0.0005); 16:10 is not.
  const std::vector<ResolutionGroup> groups{plain169(1920), groupOf(1680, 1050, false), groupOf(1366, 768, false),
                                            plain169(1280)};
  EXPECT_EQ(groupIDs(ResolutionGroup::scaleSteps(groups, std::nullopt, 5)),
            (std::vector<std::string>{"1280x720", "1366x768", "1920x1080"}));
  // A group without a height has no shape and is never a step.
  EXPECT_EQ(groupIDs(ResolutionGroup::scaleSteps(std::vector{plain169(1920), groupOf(800, 0, false)}, std::nullopt, 5)),
            (std::vector<std::string>{"1920x1080"}));
  // No group of the native shape (3000 by 1500 pixels behind square point sizes): only the
  // current mode's group, and nothing when the current mode is in no group.
  const std::vector<ResolutionGroup> square{{1000, 1000, true, {{1, 1000, 1000, 3000, 1500, 60, true}}},
                                            {1200, 1200, true, {{2, 1200, 1200, 2400, 1200, 60, true}}}};
  EXPECT_EQ(ResolutionGroup::nativePixels(square), (PixelSize{3000, 1500}));
  // The current mode has id 1, 2400 by 2400 pixels and 30 Hz; the group's own mode has id 2, 2400
  // by 1200 and 60 Hz. The match rests on point size and HiDPI alone.
  EXPECT_EQ(groupIDs(ResolutionGroup::scaleSteps(square, hiDPIMode(1200, 1200, 30), 5)),
            (std::vector<std::string>{"1200x1200@hidpi"}));
  EXPECT_TRUE(ResolutionGroup::scaleSteps(square, plainMode(1200, 1200), 5).empty());
  EXPECT_TRUE(ResolutionGroup::scaleSteps(square, std::nullopt, 5).empty());
}

TEST(ScaleStepsTests, FewHiDPIGroupsHideTheirPlainTwins) {
  const std::vector<ResolutionGroup> groups{plain169(2560), plain169(1920), sharp169(1920), sharp169(1280),
                                            plain169(1280), plain169(1024)};
  // Two HiDPI groups are too few, so plain groups join them: 1024 and 2560 appear, while plain
  // 1280 and 1920 give way to the HiDPI groups of the same size.
  EXPECT_EQ(groupIDs(ResolutionGroup::scaleSteps(groups, std::nullopt, 5)),
            (std::vector<std::string>{"1024x576", "1280x720@hidpi", "1920x1080@hidpi", "2560x1440"}));
}

TEST(ScaleStepsTests, NativeSizeEndsTheHiDPIStepsOnlyWhenTheyReachTwoThirds) {
  const std::vector<ResolutionGroup> qhd{plain169(2560), sharp169(1920), sharp169(1600), sharp169(1280)};
  // Three HiDPI groups do without plain ones, except for the native size as a last step. Here 1920
  // of 2560 is 0.75, so it is added; in the next list 1920 of 3840 is 0.5, so it is not.
  EXPECT_EQ(groupIDs(ResolutionGroup::scaleSteps(qhd, std::nullopt, 5)),
            (std::vector<std::string>{"1280x720@hidpi", "1600x900@hidpi", "1920x1080@hidpi", "2560x1440"}));
  const std::vector<ResolutionGroup> uhd{plain169(3840), sharp169(1920), sharp169(1600), sharp169(1280)};
  EXPECT_EQ(groupIDs(ResolutionGroup::scaleSteps(uhd, std::nullopt, 5)),
            (std::vector<std::string>{"1280x720@hidpi", "1600x900@hidpi", "1920x1080@hidpi"}));
}

TEST(ScaleStepsTests, ThinningSpreadsEvenlyAndKeepsBothEnds) {
  struct Case {
    int count;
    std::vector<int> kept;
  };
  // With five places, place i takes index i * (count - 1) / 4, halves rounded up. For 7 that is 0,
  // 1.5, 3, 4.5, 6, hence 0, 2, 3, 5, 6; for 6 it is 0, 1.25, 2.5, 3.75, 5, hence 0, 1, 3, 4, 5.
  const Case cases[] = {{9, {0, 2, 4, 6, 8}}, {7, {0, 2, 3, 5, 6}}, {6, {0, 1, 3, 4, 5}}, {5, {0, 1, 2, 3, 4}}};
  for (const auto& c : cases) {
    // Widths 1024, 1152, ... all HiDPI so that every one is a candidate.
    std::vector<ResolutionGroup> groups;
    std::vector<std::string> expected;
    for (int i = c.count - 1; i >= 0; --i) groups.push_back(sharp169(1024 + 128 * i));
    for (const int index : c.kept) expected.push_back(sharp169(1024 + 128 * index).id());
    EXPECT_EQ(groupIDs(ResolutionGroup::scaleSteps(groups, std::nullopt, 5)), expected) << c.count;
  }
}

TEST(ScaleStepsTests, CurrentGroupReplacesTheNearestStepWhenFull) {
  std::vector<ResolutionGroup> groups;
  for (int i = 8; i >= 0; --i) groups.push_back(sharp169(1024 + 128 * i));  // kept: 1024, 1280, 1536, 1792, 2048
  // 1536 and 1792 are equally near 1664: the first one goes.
  const auto steps = ResolutionGroup::scaleSteps(groups, hiDPIMode(1664, 936, 50), 5);
  EXPECT_EQ(groupIDs(steps), (std::vector<std::string>{"1024x576@hidpi", "1280x720@hidpi", "1664x936@hidpi",
                                                       "1792x1008@hidpi", "2048x1152@hidpi"}));
  // 1920 is 128 away from both 1792 and 2048, so again the smaller step is the one replaced.
  EXPECT_EQ(groupIDs(ResolutionGroup::scaleSteps(groups, hiDPIMode(1920, 1080), 5)),
            (std::vector<std::string>{"1024x576@hidpi", "1280x720@hidpi", "1536x864@hidpi", "1920x1080@hidpi",
                                      "2048x1152@hidpi"}));
  // A current mode in no group changes nothing.
  EXPECT_EQ(ResolutionGroup::scaleSteps(groups, hiDPIMode(1700, 956), 5),
            ResolutionGroup::scaleSteps(groups, std::nullopt, 5));
  // Not full: the current group is added and the list sorted again.
  const std::vector<ResolutionGroup> few{plain169(1920), groupOf(1680, 1050, false), plain169(1280)};
  // The 16:10 group fails the shape filter and gets in only as the current one.
  EXPECT_EQ(groupIDs(ResolutionGroup::scaleSteps(few, plainMode(1680, 1050), 5)),
            (std::vector<std::string>{"1280x720", "1680x1050", "1920x1080"}));
}

TEST(ScaleStepsTests, FourKMonitor) {
  const std::vector<ResolutionGroup> groups{plain169(3840), sharp169(3200), groupOf(3008, 1692, true), sharp169(2560),
                                            plain169(2560), sharp169(1920), plain169(1920), sharp169(1280),
                                            groupOf(1024, 768, false)};
  // Six candidates remain: five HiDPI widths and the native 3840, since 3200 of 3840 is above two
  // thirds. Thinning takes indices 0, 1, 3, 4 and 5, which drops 2560.
  EXPECT_EQ(groupIDs(ResolutionGroup::scaleSteps(groups, std::nullopt, 5)),
            (std::vector<std::string>{"1280x720@hidpi", "1920x1080@hidpi", "3008x1692@hidpi", "3200x1800@hidpi",
                                      "3840x2160"}));
  // The current 2560 returns in place of its nearest step: 3008 is 448 away, 1920 is 640.
  EXPECT_EQ(groupIDs(ResolutionGroup::scaleSteps(groups, hiDPIMode(2560, 1440), 5)),
            (std::vector<std::string>{"1280x720@hidpi", "1920x1080@hidpi", "2560x1440@hidpi", "3200x1800@hidpi",
                                      "3840x2160"}));
}

}  // namespace
}  // namespace tarnivox
