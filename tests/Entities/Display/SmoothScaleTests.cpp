/*
 * Checks how a freely chosen width is turned into a usable resolution. A SmoothScale holds the
 * native size and a pixel limit: range derives even bounds from them, anchors lists the preferred
 * widths inside those bounds, snapped clamps a raw value and pulls it to an anchor or an even
 * width, and resolution adds the height and the HiDPI flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Entities/Display/SmoothScale.hpp"

namespace tarnivox {
namespace {

const SmoothScale kQHD{{2560, 1440}, {5120, 2880}};

TEST(SmoothScaleTests, Range) {
  EXPECT_EQ(kQHD.range(), (SmoothScale::Range{1280, 5120}));
  // The ends are made even inwards: half of 1366 is 683, raised to 684, and the limit 4001 below
  // is lowered to 4000.
  EXPECT_EQ((SmoothScale{{1366, 768}, {2732, 1536}}.range()), (SmoothScale::Range{684, 2732}));
  EXPECT_EQ((SmoothScale{{2560, 1440}, {4001, 2250}}.range()), (SmoothScale::Range{1280, 4000}));
  // A limit below the lower end collapses the range to that end.
  EXPECT_EQ((SmoothScale{{2560, 1440}, {1000, 600}}.range()), (SmoothScale::Range{1280, 1280}));
}

TEST(SmoothScaleTests, Anchors) {
  EXPECT_EQ(kQHD.anchors(), (std::vector<std::int64_t>{1280, 1366, 1440, 1600, 1680, 1792, 1920, 2048, 2304, 2560,
                                                       2880, 3008, 3200, 3360, 3840, 4096, 4480, 5120}));
  const SmoothScale odd{{1366, 768}, {2732, 1536}};
  const auto anchors = odd.anchors();
  // The range is 684 to 2732, but its ends are not anchors themselves.
  EXPECT_EQ(anchors.front(), 1024);
  EXPECT_NE(std::find(anchors.begin(), anchors.end(), 1366), anchors.end());
  EXPECT_EQ(anchors.back(), 2560);
  const SmoothScale unusual{{2000, 1000}, {4000, 2000}};
  const auto withNative = unusual.anchors();
  EXPECT_NE(std::find(withNative.begin(), withNative.end(), 2000), withNative.end());
  EXPECT_TRUE(std::is_sorted(withNative.begin(), withNative.end()));
}

TEST(SmoothScaleTests, HeightFollowsTheNativeShapeAndIsEven) {
  EXPECT_EQ(kQHD.height(1920), 1080);
  EXPECT_EQ(kQHD.height(1366), 768);
  EXPECT_EQ(kQHD.height(1681), 946);
  EXPECT_EQ(kQHD.height(1000), 564);  // 562.5 rounds to 563, then evened up
}

TEST(SmoothScaleTests, Snapping) {
  EXPECT_EQ(kQHD.snapped(1900.0), 1920);
  EXPECT_EQ(kQHD.snapped(2200.3), 2200);
  // The nearest anchor, 2304, is too far away, so 2201.4 rounds to 2201 and is then raised to an
  // even width.
  EXPECT_EQ(kQHD.snapped(2201.4), 2202);
  EXPECT_EQ(kQHD.snapped(1862.4), 1920);  // 57.6 away: still within the tolerance
  EXPECT_EQ(kQHD.snapped(1862.3), 1862);
  EXPECT_EQ(kQHD.snapped(100.0), 1280);
  EXPECT_EQ(kQHD.snapped(99999.0), 5120);
  EXPECT_EQ(kQHD.snapped(1640.0), 1600);  // equally near 1600 and 1680: the smaller one
}

TEST(SmoothScaleTests, SnappedStaysInRangeAndIsEvenUnlessAnAnchor) {
  const SmoothScale odd{{1367, 769}, {2734, 1538}};
  const auto range = odd.range();
  const auto anchors = odd.anchors();
  // The sweep starts below the lower end, 684, and runs past the upper end, 2734, so clamping is
  // covered on both sides.
  for (double value = 0; value < 3500; value += 13.7) {
    const auto width = odd.snapped(value);
    EXPECT_TRUE(range.contains(width)) << value;
    if (std::find(anchors.begin(), anchors.end(), width) == anchors.end()) {
      EXPECT_EQ(width % 2, 0) << value;
    }
  }
  EXPECT_EQ(odd.snapped(1367.0), 1367);  // the odd native width is an anchor
}

TEST(SmoothScaleTests, ResolutionIsHiDPIWhereTwiceTheSizeFits) {
  EXPECT_EQ(kQHD.resolution(1920), (CustomResolution{1920, 1080, true}));
  EXPECT_EQ(kQHD.resolution(2560), (CustomResolution{2560, 1440, true}));
  // Twice 2562 is 5124, just over the limit of 5120.
  EXPECT_EQ(kQHD.resolution(2562), (CustomResolution{2562, 1442, false}));
  const SmoothScale shortLimit{{2560, 1440}, {5120, 2000}};
  // The height counts too: 3840 fits into 5120, but 2160 does not fit into 2000.
  EXPECT_FALSE(shortLimit.resolution(1920).hiDPI);
}

TEST(SmoothScaleTests, Percent) {
  EXPECT_EQ(kQHD.percent(1920), 75);
  EXPECT_EQ(kQHD.percent(3200), 125);
  EXPECT_EQ(kQHD.percent(2560), 100);
  EXPECT_EQ((SmoothScale{{8, 4}, {16, 8}}.percent(1)), 13);  // 12.5 rounds away from zero
}

TEST(SmoothScaleTests, ZeroNativeWidthStaysDefined) {
  const SmoothScale broken{{0, 0}, {0, 0}};
  EXPECT_EQ(broken.range(), (SmoothScale::Range{0, 0}));
  EXPECT_EQ(broken.height(100), 0);
  // Converting NaN to an integer is undefined in C++, so it has to be caught before the rounding.
  EXPECT_EQ(broken.snapped(std::nan("")), 0);
  EXPECT_GT(broken.percent(100), 0);
}

}  // namespace
}  // namespace tarnivox
