/*
 * Checks the ready-made looks: the filter each one gives, how applied() lays it over a user's
 * filter, and how matches() recognises it again. Zoom, flip, table, mix and white level belong to
 * the user, so they survive applying and do not count in matching.
 */
#include "Entities/VideoFilter/VideoFilterLook.hpp"

#include <gtest/gtest.h>

namespace tarnivox {
namespace {

// Hue and tint are set here on purpose: applying a look must reset them, while the other fields
// must come through unchanged.
VideoFilter userFilter() {
  VideoFilter f;
  f.zoom = 1.5;
  f.flipsHorizontally = true;
  f.lut = LUTReference{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F.cube", "T"};
  f.lutMix = 0.4;
  f.whiteNits = 150;
  f.hue = 30;
  f.tint = 0.2;
  return f;
}

TEST(VideoFilterLook, OriginalIsTheNeutralFilter) {
  EXPECT_EQ(VideoFilterLook(VideoFilterLook::original).filter(), VideoFilter());
  EXPECT_TRUE(VideoFilterLook(VideoFilterLook::original).matches(VideoFilter()));
  VideoFilter userOnly;
  userOnly.zoom = 2;
  userOnly.lut = LUTReference{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F.cube", "T"};
  userOnly.lutMix = 0;
  userOnly.whiteNits = 90;
  EXPECT_TRUE(VideoFilterLook(VideoFilterLook::original).matches(userOnly));
}

TEST(VideoFilterLook, ApplyingMatchesOnlyThatLookAndKeepsUserFields) {
  const VideoFilter base = userFilter();
  for (const auto look : VideoFilterLook::allCases) {
    const VideoFilter result = VideoFilterLook(look).applied(base);
    // Every look is tried against every result, so a new look that lies too close to an existing
    // one fails here.
    for (const auto other : VideoFilterLook::allCases)
      EXPECT_EQ(VideoFilterLook(other).matches(result), other == look) << int(look) << " vs " << int(other);
    EXPECT_EQ(result.zoom, base.zoom);
    EXPECT_EQ(result.flipsHorizontally, base.flipsHorizontally);
    EXPECT_EQ(result.lut, base.lut);
    EXPECT_EQ(result.lutMix, base.lutMix);
    EXPECT_EQ(result.whiteNits, base.whiteNits);
    EXPECT_EQ(result.hue, 0);
    EXPECT_EQ(result.tint, 0);
  }
}

TEST(VideoFilterLook, TableValues) {
  const VideoFilter vintage = VideoFilterLook(VideoFilterLook::vintage).filter();
  EXPECT_EQ(vintage.contrast, 0.88);
  EXPECT_EQ(vintage.saturation, 0.55);
  EXPECT_EQ(vintage.kelvin, 4800);
  EXPECT_EQ(vintage.liftRed, 0.04);
  EXPECT_EQ(vintage.liftGreen, 0.02);
  EXPECT_EQ(VideoFilterLook(VideoFilterLook::cinema).filter().gainRed, 1.04);
  EXPECT_EQ(VideoFilterLook(VideoFilterLook::cinema).filter().liftBlue, 0.03);
  EXPECT_EQ(VideoFilterLook(VideoFilterLook::mono).title(), "Ч/б");
  EXPECT_EQ(VideoFilterLook(VideoFilterLook::original).title(), "Оригинал");
}

// 0.0004 K away from neutral still matches and 0.001 K does not. At 6500.5 K hasGrade() sees no
// grade, yet no look matches, so the two tests cannot stand in for each other.
TEST(VideoFilterLook, KelvinToleranceIsTighterThanTheGradeMeasure) {
  VideoFilter nearly;
  nearly.kelvin = 6500.0004;
  EXPECT_TRUE(VideoFilterLook(VideoFilterLook::original).matches(nearly));
  nearly.kelvin = 6500.001;
  EXPECT_FALSE(VideoFilterLook(VideoFilterLook::original).matches(nearly));
  nearly.kelvin = 6500.5;
  EXPECT_FALSE(nearly.hasGrade());
  for (const auto look : VideoFilterLook::allCases) EXPECT_FALSE(VideoFilterLook(look).matches(nearly));
}

TEST(VideoFilterLook, MonoPreviewIsGrey) {
  for (const RGBColor c : {RGBColor{1, 0, 0}, RGBColor{0.2f, 0.7f, 0.4f}, RGBColor{0, 0, 1}}) {
    const RGBColor out = VideoFilterLook(VideoFilterLook::mono).preview(c);
    EXPECT_FLOAT_EQ(out.red, out.green);
    EXPECT_FLOAT_EQ(out.green, out.blue);
  }
}

TEST(VideoFilterLook, CrispSharpensAndOriginalUndoesIt) {
  const VideoFilter crisp = VideoFilterLook(VideoFilterLook::crisp).applied(VideoFilter());
  EXPECT_EQ(crisp.sharpness, 0.8);
  // Sharpness is part of the look and not a user field, so the original look sets it back to 0.
  EXPECT_EQ(VideoFilterLook(VideoFilterLook::original).applied(crisp).sharpness, 0);
}

}  // namespace
}  // namespace tarnivox
