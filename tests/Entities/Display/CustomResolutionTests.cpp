/*
 * Checks user-defined resolutions and the identity of reference modes. A resolution is given in
 * points and its HiDPI flag doubles the pixels, which affects its id, its match with a group and
 * the limits it is tested against. Validation returns at most one problem, so the tables also fix
 * which one wins. The remaining tests cover heights from aspect ratios, strict JSON decoding, and
 * equality together with hashing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <unordered_set>

#include "Entities/Display/CustomResolution.hpp"
#include "Entities/Display/ReferenceMode.hpp"
#include "Entities/Display/ResolutionGroup.hpp"

namespace tarnivox {
namespace {

using Problem = CustomResolution::Problem;

TEST(CustomResolutionTests, IdAndPixels) {
  const CustomResolution sharp{1920, 1080, true};
  EXPECT_EQ(sharp.id(), "1920x1080@hidpi");
  EXPECT_EQ(sharp.pixels(), (PixelSize{3840, 2160}));
  const CustomResolution plain{1920, 1080, false};
  EXPECT_EQ(plain.id(), "1920x1080");
  EXPECT_EQ(plain.pixels(), (PixelSize{1920, 1080}));
  const ResolutionGroup group{1920, 1080, true, {}};
  // The two types must build the same id, so a custom resolution can be found among the groups by
  // it.
  EXPECT_EQ(sharp.id(), group.id());
}

TEST(CustomResolutionTests, MatchesNeedsTheSameHiDPIFlag) {
  const ResolutionGroup sharp{1920, 1080, true, {}};
  const ResolutionGroup plain{1920, 1080, false, {}};
  EXPECT_TRUE((CustomResolution{1920, 1080, true}.matches(sharp)));
  EXPECT_FALSE((CustomResolution{1920, 1080, true}.matches(plain)));
  EXPECT_FALSE((CustomResolution{1920, 1200, true}.matches(sharp)));
}

TEST(CustomResolutionTests, Problems) {
  const PixelSize max{5120, 2880};
  struct Case {
    CustomResolution resolution;
    std::optional<Problem> problem;
  };
  // The order is too small, too large, odd. The limit is reported in points: a 5120x2880 maximum
  // allows 2560x1440 with HiDPI. An odd width passes with HiDPI because 1921 points are 3842
  // pixels. In the last row doubling the width would overflow a 64-bit integer, and the answer
  // must still be too large.
  const Case cases[] = {
      {{2560, 1440, true}, std::nullopt},
      {{2561, 1440, true}, Problem::tooLarge({2560, 1440})},
      {{1921, 1080, false}, Problem::odd()},
      {{1920, 1081, false}, Problem::odd()},
      {{1921, 1080, true}, std::nullopt},
      {{639, 1000, false}, Problem::tooSmall()},
      {{639, 100000, true}, Problem::tooSmall()},  // too small wins over too large
      {{1000, 359, true}, Problem::tooSmall()},
      {{640, 360, false}, std::nullopt},
      {{5121, 2880, false}, Problem::tooLarge({5120, 2880})},  // too large wins over odd
      {{5120, 2881, false}, Problem::tooLarge({5120, 2880})},
      {{std::numeric_limits<std::int64_t>::max(), 1000, true}, Problem::tooLarge({2560, 1440})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.resolution.problem(max), c.problem) << c.resolution.id();
  // Halving an odd maximum rounds down, 3999 to 1999 and 2001 to 1000, so a width of 2000 is one
  // point too many.
  EXPECT_EQ((CustomResolution{2000, 1000, true}.problem({3999, 2001})), Problem::tooLarge({1999, 1000}));
  EXPECT_NE(Problem::tooLarge({1, 1}), Problem::tooLarge({1, 2}));
}

TEST(CustomResolutionTests, HeightForWidthIsEven) {
  using Ratio = CustomResolution::Ratio;
  EXPECT_EQ(CustomResolution::heightForWidth(1366, Ratio{16, 9}), 768);
  // 562.5 becomes 563 and then the even 564, although 562 is nearer; 1366 at 16:9 gives 768.375,
  // hence 768. Negative widths mirror this away from zero.
  EXPECT_EQ(CustomResolution::heightForWidth(1000, Ratio{16, 9}), 564);
  EXPECT_EQ(CustomResolution::heightForWidth(1366, Ratio{16, 10}), 854);
  EXPECT_EQ(CustomResolution::heightForWidth(2560, Ratio{64, 27}), 1080);
  EXPECT_EQ(CustomResolution::heightForWidth(-1000, Ratio{16, 9}), -564);
}

TEST(CustomResolutionTests, Json) {
  const CustomResolution resolution{1920, 1080, true};
  EXPECT_EQ(resolution.toJson(), json::parse(R"({"width": 1920, "height": 1080, "hiDPI": true})"));
  EXPECT_EQ(CustomResolution::fromJson(json::parse(R"({"hiDPI": false, "width": 800, "height": 600, "x": 1})")),
            (CustomResolution{800, 600, false}));
  // Every key is required and no type is converted: the text "1080" is not a number, and 1 is not
  // true.
  for (const auto* input : {R"({"width": 1920, "height": 1080})", R"({"width": 1920, "height": "1080", "hiDPI": true})",
                            R"({"width": 1920, "height": 1080, "hiDPI": 1})", R"([1920, 1080, true])"}) {
    EXPECT_THROW(CustomResolution::fromJson(json::parse(input)), DecodingError) << input;
  }
  // This input is also in the list above, which proves that it throws; without that, a call that
  // returned normally would pass unnoticed here.
  try {
    CustomResolution::fromJson(json::parse(R"({"width": 1920, "height": 1080})"));
  } catch (const DecodingError& error) {
    EXPECT_NE(std::string(error.what()).find("hiDPI"), std::string::npos);
  }
  std::unordered_set<CustomResolution> set{resolution, CustomResolution{1920, 1080, true}, {1920, 1080, false}};
  EXPECT_EQ(set.size(), 2u);
}

TEST(ReferenceModeTests, IdentityIsTheIndexEqualityCoversTheName) {
  const ReferenceMode a(3, "sRGB");
  const ReferenceMode b(3, "Display P3");
  EXPECT_EQ(a.id(), b.id());
  EXPECT_NE(a, b);
  EXPECT_NE(a, ReferenceMode(4, "sRGB"));
  EXPECT_NE(a, ReferenceMode(3, "SRGB"));  // case counts
}

TEST(ReferenceModeTests, NamesCompareByCanonicalEquivalence) {
  // One name uses a single code point, the other an e followed by a combining accent. The hash has
  // to follow the same equivalence as the equality.
  const ReferenceMode composed(1, "Caf\u00E9");
  const ReferenceMode decomposed(1, "Cafe\u0301");
  EXPECT_EQ(composed, decomposed);
  EXPECT_EQ(std::hash<ReferenceMode>{}(composed), std::hash<ReferenceMode>{}(decomposed));
  EXPECT_EQ(decomposed.name(), "Cafe\u0301");  // shown unchanged
  // Malformed text is compared as it is, never through replacement characters.
  EXPECT_NE(ReferenceMode(1, "\xFF"), ReferenceMode(1, "\xFE"));
}

}  // namespace
}  // namespace tarnivox
