/*
 * Tests two small conversions around capturing. CaptureSize turns floating-point sizes and refresh
 * rates into integers, refusing a bad size but replacing a bad rate with 60. WindowFrameText
 * writes a frame as four numbers with single spaces and must read its own output back unchanged.
 */
#include "Entities/Capture/CaptureSize.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tarnivox {
namespace {

// The product is cut first and then compared with the limit: 16384.9 becomes 16384 and passes,
// while 16385 is refused. Zero is a valid size. Products that are not finite, such as 1e300 ×
// 1e300, must be caught before the cast, since converting them to an integer is undefined.
TEST(CaptureSize, pixelsAreCutTowardsZeroAndUnfitProductsRefused) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double points, scale;
    std::optional<std::int64_t> pixels;
  };
  for (const auto& c : {Case{300.7, 2, 601}, Case{200.2, 2, 400}, Case{1920, 1, 1920}, Case{0, 2, 0},
                        Case{16384, 1, 16384}, Case{16384.9, 1, 16384}, Case{16385, 1, std::nullopt},
                        Case{-1, 2, std::nullopt}, Case{inf, 1, std::nullopt}, Case{nan, 1, std::nullopt},
                        Case{1e300, 1e300, std::nullopt}, Case{10, nan, std::nullopt}}) {
    EXPECT_EQ(CaptureSize::pixels(c.points, c.scale), c.pixels) << c.points << " × " << c.scale;
  }
}

TEST(CaptureSize, frameRateRoundsHalvesAwayAndAnUnfitRateUsesSixty) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double rate;
    std::int32_t whole;
  };
  // The range is judged after rounding: 0.5 becomes 1 and is kept, 0.49 becomes 0 and falls back
  // to 60. The largest 32-bit value still fits; one more does not.
  for (const auto& c : {Case{47.5, 48}, Case{59.94, 60}, Case{120, 120}, Case{0.5, 1}, Case{0.49, 60}, Case{0, 60},
                        Case{-30, 60}, Case{inf, 60}, Case{std::numeric_limits<double>::quiet_NaN(), 60},
                        Case{2147483647.0, 2147483647}, Case{2147483648.0, 60}, Case{1e20, 60}}) {
    EXPECT_EQ(CaptureSize::frameRate(c.rate), c.whole) << c.rate;
  }
}

}  // namespace
}  // namespace tarnivox

#include "Entities/Capture/WindowFrameText.hpp"

namespace tarnivox {
namespace {

TEST(WindowFrameText, framesReadBackExactlyAndAnythingElseIsNoFrame) {
  for (const Rect& frame : {Rect(480, 242, 960, 568), Rect(-1920.5, 0.1, 120.25, 80), Rect(1e-7, 3e9, 1, 1)}) {
    EXPECT_EQ(WindowFrameText::parse(WindowFrameText::format(frame)), frame);
  }
  EXPECT_EQ(WindowFrameText::format(Rect(480, 242, 960, 568)), "480 242 960 568");
  // The separators are strict, so doubled, leading or trailing spaces are refused. Width and
  // height must be above zero, while the origin may be negative.
  for (const char* bad : {"", "1 2 3", "1 2 3 4 5", "1  2 3 4", " 1 2 3 4", "1 2 3 4 ", "1 2 0 4", "1 2 3 -4",
                          "nan 2 3 4", "inf 2 3 4", "1e999 2 3 4", "1,2,3,4", "a b c d"}) {
    EXPECT_EQ(WindowFrameText::parse(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace tarnivox
