/*
 * Checks the way from a stored color adjustment to per-channel lookup tables. An adjustment, read
 * from JSON or taken from a look, goes into ColorTransfer::tables with a dim factor, a lift and a
 * base table; that call shapes the base entries and returns new tables, and ChannelTables::apply
 * looks a color up in such tables. The steps helland, whitePoint, sCurve and lift are tested alone
 * before the combined result, so a failure there can be traced to its step. The tests share the
 * read-only base256.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Entities/ColorAdjust/ChannelTables.hpp"
#include "Entities/ColorAdjust/ColorLook.hpp"
#include "Entities/ColorAdjust/ColorTransfer.hpp"

namespace tarnivox {
namespace {

// Entry i is i / 255, so entry 51 is 0.2. Several tests compare results with it; one that needs
// other values changes a copy.
const ChannelTables base256 = ChannelTables::linear(256);

TEST(ChannelTables, LinearTables) {
  // Sizes of 0 or less give empty channels. Size 1 is a case of its own, because dividing by size
  // − 1 would be 0 / 0 there; its single entry is 0.
  EXPECT_EQ(ChannelTables::linear(0), (ChannelTables{{}, {}, {}}));
  EXPECT_EQ(ChannelTables::linear(-3), (ChannelTables{{}, {}, {}}));
  EXPECT_EQ(ChannelTables::linear(1), (ChannelTables{{0}, {0}, {0}}));
  EXPECT_EQ(ChannelTables::linear(2), (ChannelTables{{0, 1}, {0, 1}, {0, 1}}));
  ASSERT_EQ(base256.red.size(), 256u);
  EXPECT_EQ(base256.red[51], 0.2f);
  EXPECT_EQ(base256.red[255], 1.0f);
}

TEST(ChannelTables, ApplySamplesTheNearestEntry) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Distinct tables show which entry each channel took.
  ChannelTables tables = base256;
  // Green now falls from 1 to 0, so entry 0 holds 1 and entry 255 holds 0.
  for (auto& value : tables.green) value = 1 - value;
  const auto out = tables.apply({0.5f, 0.5f, -2});
  EXPECT_EQ(out.red, 128.0f / 255);  // 127.5 rounds away from zero
  EXPECT_EQ(out.green, 1 - 128.0f / 255);
  EXPECT_EQ(out.blue, 0);
  // 3 is limited to 1 and reads entry 255. NaN reads entry 0, which is 1 in the reversed green;
  // turning NaN into an index unchecked would be undefined behavior.
  EXPECT_EQ(tables.apply({3, nan, 1}), (ChannelTables::Components{1, 1, 1}));

  const ChannelTables empty{{}, {}, {}};
  // With no entries to look up, the input passes through but is still limited: −1 becomes 0 and 7
  // becomes 1.
  EXPECT_EQ(empty.apply({0.25f, -1, 7}), (ChannelTables::Components{0.25f, 0, 1}));
}

TEST(ColorTransfer, HellandAndTheWhitePoint) {
  const auto neutral = ColorTransfer::helland(6500);
  EXPECT_EQ(neutral.r, 255);
  EXPECT_NEAR(neutral.g, 254.11008387561782, 1e-10);
  EXPECT_NEAR(neutral.b, 250.0419083427406, 1e-10);
  EXPECT_EQ(ColorTransfer::helland(6600).b, 255);  // t = 66 takes the first branch
  EXPECT_EQ(ColorTransfer::helland(6600).r, 255);
  EXPECT_EQ(ColorTransfer::helland(1500).b, 0);
  EXPECT_LT(ColorTransfer::helland(10000).r, 255);

  // The raw formulas give 6500 K a blue of 250.04, not 255, so whitePoint divides by that white.
  // This makes 6500 K exactly 1 in each channel and lets neutral tables equal their base.
  EXPECT_EQ(ColorTransfer::whitePoint(6500), (ChannelTables::Components{1, 1, 1}));
  // Temperatures are limited at both ends: below 1900 K and above 10000 K the white no longer
  // changes.
  EXPECT_EQ(ColorTransfer::whitePoint(1000), ColorTransfer::whitePoint(1900));
  EXPECT_EQ(ColorTransfer::whitePoint(20000), ColorTransfer::whitePoint(10000));
}

// Worked out apart from this code, in double precision, from the kelvin-to-RGB formulas:
// 3000 K gives (255, 177.2002651, 109.9172452), 9000 K (209.5837901, 222.8599802, 255); each
// divided by the neutral white (255, 254.1100839, 250.0419083) and then by the largest ratio.
TEST(ColorTransfer, WhitePointAwayFromNeutral) {
  const auto warm = ColorTransfer::whitePoint(3000);
  EXPECT_EQ(warm.red, 1);
  EXPECT_NEAR(warm.green, 0.697336613, 1e-6);
  EXPECT_NEAR(warm.blue, 0.439595290, 1e-6);
  // Blue has the largest ratio here, 255 / 250.0419083 = 1.0198290, so red is (209.5837901 / 255)
  // / 1.0198290 = 0.8059167. Dividing by the largest ratio keeps the multipliers at 1 or less, so
  // the white point never pushes a channel into clipping.
  const auto cool = ColorTransfer::whitePoint(9000);
  EXPECT_NEAR(cool.red, 0.805916660, 1e-6);
  EXPECT_NEAR(cool.green, 0.859969032, 1e-6);
  EXPECT_EQ(cool.blue, 1);
}

TEST(ColorTransfer, SCurveAndLift) {
  EXPECT_EQ(ColorTransfer::sCurve(0.3f, 1), 0.3f);
  EXPECT_EQ(ColorTransfer::sCurve(1.7f, 1), 1);
  // A contrast just off 1 must still bend the value, so the shortcut for 1 cannot use a tolerance.
  EXPECT_NE(ColorTransfer::sCurve(0.3f, 1.0001f), 0.3f);
  for (const float c : {0.5f, 1.5f}) {
    EXPECT_EQ(ColorTransfer::sCurve(0, c), 0);
    EXPECT_EQ(ColorTransfer::sCurve(0.5f, c), 0.5f);
    EXPECT_EQ(ColorTransfer::sCurve(1, c), 1);
  }
  // Below the middle the curve is 0.5 × (2x)^contrast: at 0.25, contrast 1.5 gives 0.1768 and
  // contrast 0.5 gives 0.3536.
  EXPECT_LT(ColorTransfer::sCurve(0.25f, 1.5f), 0.25f);  // more contrast darkens the shadows
  EXPECT_GT(ColorTransfer::sCurve(0.75f, 1.5f), 0.75f);
  EXPECT_GT(ColorTransfer::sCurve(0.25f, 0.5f), 0.25f);

  // A lift of 1 or less changes nothing. Above 1 the result is 1 − (1 − x)^lift, here 1 −
  // 0.3535534 = 0.6464466, with 0 and 1 left in place.
  for (const float l : {1.0f, 0.0f, -2.0f}) EXPECT_EQ(ColorTransfer::lift(0.5f, l), 0.5f);
  EXPECT_EQ(ColorTransfer::lift(0.5f, 1.5f), 1 - std::pow(0.5f, 1.5f));
  EXPECT_EQ(ColorTransfer::lift(0, 1.5f), 0);
  EXPECT_EQ(ColorTransfer::lift(1, 1.5f), 1);
}

TEST(ColorTransfer, NeutralTablesReturnTheBase) {
  EXPECT_EQ(ColorTransfer::tables(1, 1, ColorAdjustment(), base256), base256);
  // Values outside 0...1 are clamped, negative entries count as 0.
  const ChannelTables wild{{-0.5f, 0.5f, 1.5f}, {0.25f}, {}};
  // Channels keep their own lengths, so an empty or one-entry channel does not disturb the others.
  EXPECT_EQ(ColorTransfer::tables(1, 1, ColorAdjustment(), wild), (ChannelTables{{0, 0.5f, 1}, {0.25f}, {}}));
}

TEST(ColorTransfer, InversionMirrorsTheBase) {
  const auto inverted = ColorTransfer::tables(1, 1, ColorAdjustment{6500, 1, 1, true}, base256);
  for (const auto* channel : {&inverted.red, &inverted.green, &inverted.blue}) {
    ASSERT_EQ(channel->size(), 256u);
    EXPECT_EQ(channel->front(), 1);
    EXPECT_EQ(channel->back(), 0);
  }
  // A curved base is mirrored, not turned into 1 − x.
  const ChannelTables curved{{0, 0.1f, 1}, {0, 0.1f, 1}, {0, 0.1f, 1}};
  // Reversing the entries gives {1, 0.1, 0}, while 1 − x would give {1, 0.9, 0} and bend the
  // base's curve the other way.
  EXPECT_EQ(ColorTransfer::tables(1, 1, ColorAdjustment{6500, 1, 1, true}, curved).red,
            (std::vector<float>{1, 0.1f, 0}));
}

TEST(ColorTransfer, DimScalesAndClamps) {
  for (const float dim : {0.0f, -1.0f}) {
    const auto dark = ColorTransfer::tables(dim, 1, ColorAdjustment(), base256);
    for (const auto* channel : {&dark.red, &dark.green, &dark.blue})
      for (const float value : *channel) ASSERT_EQ(value, 0);
  }
  // A dim above 1 is accepted and the products are limited instead: 0.75 × 2 = 1.5 becomes 1.
  const auto doubled = ColorTransfer::tables(2, 1, ColorAdjustment(), ChannelTables{{0.25f, 0.5f, 0.75f}, {}, {}});
  EXPECT_EQ(doubled.red, (std::vector<float>{0.5f, 1, 1}));
}

TEST(ColorTransfer, GammaAndContrastAreLimited) {
  const auto with = [](double gamma, double contrast) {
    return ColorTransfer::tables(1, 1, ColorAdjustment{6500, gamma, contrast, false}, base256);
  };
  // Gamma is held to 0.5...2 and contrast to 0.5...1.5, so a value beyond a limit gives the same
  // tables as the limit itself.
  EXPECT_EQ(with(3, 1), with(2, 1));
  EXPECT_EQ(with(0.1, 1), with(0.5, 1));
  EXPECT_EQ(with(1, 2), with(1, 1.5));
  EXPECT_EQ(with(1, 0.2), with(1, 0.5));
  EXPECT_NE(with(1.5, 1), base256);
  // NaN counts as neutral for its field. Were it to reach the entries, they would compare unequal
  // even to themselves.
  EXPECT_EQ(with(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()), base256);
  EXPECT_EQ(ColorTransfer::tables(1, 1, ColorAdjustment{std::numeric_limits<double>::quiet_NaN(), 1, 1, false}, base256),
            base256);
}

// Gamma 2, contrast 0.5, lift 2, dim 0.5 at 3000 K, entry by entry:
//   0.5:  x = 0.25, y = 0.5 × 0.5^0.5 = 0.3535534, z = 1 − 0.6464466² = 0.5821068, × 0.5 × red 1
//   0.25: x = 0.0625, y = 0.5 × 0.125^0.5 = 0.1767767, z = 1 − 0.8232233² = 0.3223034,
//         × 0.5 × green 0.6973366 = 0.1123770
//   1:    x = y = z = 1, so the entry is the channel's multiplier × 0.5
//   −1 counts as 0; 2 is clamped to 1 by the S-curve.
TEST(ColorTransfer, EntriesFollowGammaContrastLiftThenWhitePointAndDim) {
  const ColorAdjustment adjustment{3000, 2, 0.5, false};
  const ChannelTables base{{0, 0.5f, 1}, {0.25f, 1}, {-1, 2, 1}};
  const auto out = ColorTransfer::tables(0.5f, 2, adjustment, base);
  const auto expectEntries = [](const std::vector<float>& actual, const std::vector<double>& expected) {
    // The loop below indexes both vectors, so a wrong size has to stop it first.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "entry " << i;
  };
  expectEntries(out.red, {0, 0.291053391, 0.5});
  expectEntries(out.green, {0.112376977, 0.348668306});
  // The entries 2 and 1 end up the same, 0.4395953 × 0.5 = 0.2197976, because the limit to 1 comes
  // before the multiplier.
  expectEntries(out.blue, {0, 0.219797645, 0.219797645});
}

TEST(ColorAdjustment, IdentityWithinTheSlidersResolution) {
  EXPECT_TRUE(ColorAdjustment().isIdentity());
  // A distance of 0.9 K or 0.0009 still counts as neutral; a full kelvin or 0.0011 does not.
  EXPECT_TRUE((ColorAdjustment{6500.9, 1.0009, 1, false}.isIdentity()));
  EXPECT_FALSE((ColorAdjustment{6501, 1, 1, false}.isIdentity()));
  EXPECT_FALSE((ColorAdjustment{6500, 1, 1.0011, false}.isIdentity()));
  EXPECT_FALSE((ColorAdjustment{6500, 1, 1, true}.isIdentity()));
}

TEST(ColorAdjustment, JsonForm) {
  // Missing and null fields take the neutral defaults and unknown keys are skipped, so partial
  // records still read.
  EXPECT_EQ(ColorAdjustment::fromJson(json::parse("{}")), ColorAdjustment());
  EXPECT_EQ(ColorAdjustment::fromJson(json::parse(R"({"kelvin":3000})")), (ColorAdjustment{3000, 1, 1, false}));
  EXPECT_EQ(ColorAdjustment::fromJson(json::parse(R"({"kelvin":null,"gamma":1.2,"inverted":true,"x":1})")),
            (ColorAdjustment{6500, 1.2, 1, true}));
  // Nothing clamps stored values.
  EXPECT_EQ(ColorAdjustment::fromJson(json::parse(R"({"contrast":9})")).contrast, 9);
  // A value of the wrong type is refused, not converted: 1 is no flag and false is no number.
  for (const char* bad : {R"({"kelvin":"3000"})", R"({"inverted":1})", R"({"gamma":false})", "[]", "3"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ColorAdjustment::fromJson(json::parse(bad)), DecodingError);
  }
  const ColorAdjustment stored{4200.5, 0.8, 1.25, true};
  EXPECT_EQ(stored.toJson(), json::parse(R"({"kelvin":4200.5,"gamma":0.8,"contrast":1.25,"inverted":true})"));
  EXPECT_EQ(ColorAdjustment::fromJson(json::parse(stored.toJson().dump())), stored);
}

TEST(ColorLook, LooksInOrder) {
  ASSERT_EQ(ColorLook::allCases.size(), 8u);
  EXPECT_EQ(ColorLook::allCases.front(), ColorLook::normal);
  EXPECT_EQ(ColorLook::allCases.back(), ColorLook::inverted);
  EXPECT_EQ(ColorLook(ColorLook::night).adjustment(), (ColorAdjustment{2700, 1, 0.9, false}));
  EXPECT_EQ(ColorLook(ColorLook::soft).adjustment(), (ColorAdjustment{6500, 0.9, 0.75, false}));
  EXPECT_TRUE(ColorLook(ColorLook::normal).adjustment().isIdentity());
  EXPECT_TRUE(ColorLook(ColorLook::inverted).adjustment().inverted);
}

}  // namespace
}  // namespace tarnivox
