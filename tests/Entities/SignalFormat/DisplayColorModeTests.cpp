/*
 * Builds color modes from four raw numbers and checks how they are classified, named, ranked,
 * compared and hashed. The ranking tests pin a strict priority of rules, and the recommendation
 * tests show that a pick must also be SDR, RGB and full range, so a non-empty list can still yield
 * nothing.
 */
#include <gtest/gtest.h>

#include "Entities/SignalFormat/DisplayColorMode.hpp"
#include "Entities/SignalFormat/Underscan.hpp"

namespace tarnivox {
namespace {

DisplayColorMode mode(std::uint32_t depth, std::uint32_t range, std::uint32_t eotf, std::uint32_t encoding) {
  return DisplayColorMode{depth, range, eotf, encoding};
}

TEST(DisplayColorMode, Flags) {
  const auto m = mode(10, 1, 0, 0);
  EXPECT_TRUE(m.isRGB());
  EXPECT_TRUE(m.isFullRange());
  EXPECT_FALSE(m.isHDR());
  // Range 1 alone counts as full here; both 0 and 2 are limited.
  EXPECT_FALSE(mode(10, 2, 0, 0).isFullRange());
  EXPECT_FALSE(mode(10, 0, 0, 0).isFullRange());
  EXPECT_TRUE(mode(10, 1, 2, 0).isHDR());
  EXPECT_FALSE(mode(10, 1, 0, 1).isRGB());
}

TEST(DisplayColorMode, EncodingNames) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "RGB"}, {1, "YCbCr 4:4:4"}, {2, "YCbCr 4:2:2"}, {3, "YCbCr 4:2:0"}, {4, "Dolby Vision"}, {7, "Dolby Vision"}};
  for (const auto& [encoding, name] : cases) EXPECT_EQ(mode(8, 1, 0, encoding).encodingName(), name);
}

TEST(DisplayColorMode, PreferenceOrder) {
  const auto sdr8 = mode(8, 1, 0, 0);
  const auto sdr10 = mode(10, 1, 0, 0);
  const auto limited12 = mode(12, 0, 0, 0);
  const auto hdr12 = mode(12, 1, 1, 0);
  const auto ycc444 = mode(12, 1, 0, 1);
  const auto dolby = mode(12, 1, 0, 9);
  const auto ycc420 = mode(12, 1, 0, 3);
  EXPECT_EQ(DisplayColorMode::sorted({sdr8, sdr10}), (std::vector{sdr10, sdr8}));
  // Each neighboring pair isolates a rule: full range beats depth (sdr8 before limited12), RGB
  // beats range (limited12 before ycc444), and SDR beats encoding (dolby before hdr12). Among the
  // non-RGB modes the lower encoding number comes first.
  EXPECT_EQ(DisplayColorMode::sorted({hdr12, dolby, ycc420, limited12, ycc444, sdr8, sdr10}),
            (std::vector{sdr10, sdr8, limited12, ycc444, ycc420, dolby, hdr12}));
  // Equal under every rule: input order kept (range 0 and 2 are both limited).
  const auto limitedA = mode(8, 0, 0, 0);
  const auto limitedB = mode(8, 2, 0, 0);
  EXPECT_EQ(DisplayColorMode::sorted({limitedB, limitedA}), (std::vector{limitedB, limitedA}));
  EXPECT_EQ(DisplayColorMode::sorted({limitedA, limitedB}), (std::vector{limitedA, limitedB}));
}

TEST(DisplayColorMode, Recommended) {
  EXPECT_EQ(DisplayColorMode::recommended({mode(10, 0, 0, 0), mode(8, 1, 0, 0), mode(12, 1, 1, 0)}), mode(8, 1, 0, 0));
  EXPECT_EQ(DisplayColorMode::recommended({mode(8, 1, 0, 0), mode(10, 1, 0, 0)}), mode(10, 1, 0, 0));
  // Each candidate fails exactly one requirement: encoding 1 is not RGB, range 0 is not full, eotf
  // 1 is HDR. No second-best mode is returned.
  EXPECT_EQ(DisplayColorMode::recommended({mode(10, 1, 0, 1), mode(10, 0, 0, 0), mode(10, 1, 1, 0)}), std::nullopt);
  EXPECT_EQ(DisplayColorMode::recommended({}), std::nullopt);
}

TEST(DisplayColorMode, EqualityAndHash) {
  EXPECT_EQ(mode(8, 1, 0, 0), mode(8, 1, 0, 0));
  EXPECT_NE(mode(8, 1, 0, 0), mode(8, 1, 0, 1));
  EXPECT_EQ(std::hash<DisplayColorMode>{}(mode(8, 1, 0, 0)), std::hash<DisplayColorMode>{}(mode(8, 1, 0, 0)));
  EXPECT_NE((Underscan{0.5, {0, 1}}), (Underscan{0.5, {0, 0.9}}));
}

}  // namespace
}  // namespace tarnivox
