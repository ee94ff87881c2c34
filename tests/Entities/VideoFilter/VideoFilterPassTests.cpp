/*
 * Checks how a VideoFilter turns into numbers: graded() for one colour, whiteGain() for the
 * display, cube() for the baked lattice, and VideoFilterPass, which decides whether a cube is
 * needed and how large it is. The filter only refers to its table, so the parsed LUT3D is handed
 * in separately, and a pass uses it only when both are there. Cubes are bytes holding four floats
 * per entry, which entryAt reads back.
 */
#include "Entities/VideoFilter/VideoFilterPass.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace tarnivox {
namespace {

constexpr float kTolerance = 1e-5f;

void expectColorNear(RGBColor actual, RGBColor expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.red, expected.red, tolerance);
  EXPECT_NEAR(actual.green, expected.green, tolerance);
  EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

// Mirrors one cube entry, so it must stay four floats, 16 bytes, in this order.
struct Entry {
  float r, g, b, a;
};

// Red runs fastest: with size 33, entry (1, 2, 3) is number 1 + 66 + 3267 = 3334 and starts at
// byte 53344. The bytes are copied out because a byte vector may not be read directly as floats.
Entry entryAt(const std::vector<std::uint8_t>& cube, int size, int r, int g, int b) {
  Entry e;
  std::memcpy(&e, cube.data() + static_cast<std::size_t>(r + g * size + b * size * size) * 16, sizeof e);
  return e;
}

// An identity table of the given size, optionally with every output scaled.
LUT3D identityTable(int size, float scale = 1) {
  std::string text = "LUT_3D_SIZE " + std::to_string(size) + "\n";
  for (int b = 0; b < size; ++b)
    for (int g = 0; g < size; ++g)
      for (int r = 0; r < size; ++r) {
        // The size must be at least 2, or this becomes 0 and the divisions below fail.
        const float d = static_cast<float>(size - 1);
        text += std::to_string(r / d * scale) + " " + std::to_string(g / d * scale) + " " +
                std::to_string(b / d * scale) + "\n";
      }
  return LUT3D(text);
}

// Names a table without loading one; tests pass the LUT3D, or nullptr, alongside.
VideoFilter withTable() {
  VideoFilter filter;
  filter.lut = LUTReference{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F.cube", "T"};
  return filter;
}

TEST(VideoFilterGrade, NeutralFilterKeepsColoursAndClampsAbove) {
  const VideoFilter filter;
  expectColorNear(filter.graded({0.2f, 0.5f, 0.9f}), {0.2f, 0.5f, 0.9f});
  // Despite the test's name both ends are limited: 1.5 comes down to 1 and -0.5 comes up to 0.
  expectColorNear(filter.graded({1.5f, -0.5f, 1}), {1, 0, 1});
}

// Each case changes one value of a neutral filter. Contrast 2 is a curve and not a straight
// stretch: 0.25 becomes 0.125, where stretching about 0.5 would give 0. Lift fades towards white,
// so black rises by 0.25 and white stays. Gamma is an exponent: 0.5² = 0.25.
TEST(VideoFilterGrade, SingleParameters) {
  const struct {
    const char* name;
    void (*change)(VideoFilter&);
    RGBColor input;
    RGBColor expected;
  } cases[] = {
      {"contrast 2 low", [](VideoFilter& f) { f.contrast = 2; }, {0.25f, 0.75f, 0.5f}, {0.125f, 0.875f, 0.5f}},
      {"hue 120", [](VideoFilter& f) { f.hue = 120; }, {1, 0, 0}, {0, 1, 0}},
      {"hue -120", [](VideoFilter& f) { f.hue = -120; }, {1, 0, 0}, {0, 0, 1}},
      {"liftRed", [](VideoFilter& f) { f.liftRed = 0.25; }, {0, 0, 0}, {0.25f, 0, 0}},
      {"liftRed keeps white", [](VideoFilter& f) { f.liftRed = 0.25; }, {1, 1, 1}, {1, 1, 1}},
      {"brightness", [](VideoFilter& f) { f.brightness = -0.5; }, {0.25f, 0.5f, 1}, {0, 0, 0.5f}},
      {"tint", [](VideoFilter& f) { f.tint = 1; }, {0.5f, 0.5f, 0.5f}, {0.5f, 0.4f, 0.5f}},
      {"gain", [](VideoFilter& f) { f.gainBlue = 0.5; }, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.25f}},
      {"gamma", [](VideoFilter& f) { f.gamma = 2; }, {0.5f, 0.5f, 1}, {0.25f, 0.25f, 1}},
  };
  for (const auto& c : cases) {
    // A fresh filter for every case, so that changes do not add up.
    VideoFilter filter;
    c.change(filter);
    SCOPED_TRACE(c.name);
    expectColorNear(filter.graded(c.input), c.expected);
  }
}

TEST(VideoFilterGrade, ZeroSaturationGivesLuma) {
  VideoFilter filter;
  filter.saturation = 0;
  const RGBColor out = filter.graded({0.9f, 0.3f, 0.6f});
  // The weights add up to 1, so greys keep their brightness; here y is about 0.449.
  const float y = 0.2126f * 0.9f + 0.7152f * 0.3f + 0.0722f * 0.6f;
  expectColorNear(out, {y, y, y});
}

// White at 3000 K becomes the white point there, worked out apart from this code:
// (255, 177.2002651, 109.9172452) over the neutral white, divided by the largest ratio.
TEST(VideoFilterGrade, WarmWhiteBalanceKeepsRedAndLowersBlue) {
  VideoFilter filter;
  filter.kelvin = 3000;
  const RGBColor out = filter.graded({1, 1, 1});
  EXPECT_FLOAT_EQ(out.red, 1);
  EXPECT_NEAR(out.green, 0.697336613, 1e-6);
  EXPECT_NEAR(out.blue, 0.439595290, 1e-6);
}

TEST(VideoFilterGrade, WhiteGainNeverBrightens) {
  VideoFilter filter;
  filter.whiteNits = 100;
  // 100 / 200 = 0.5. For a white of 80 the ratio would be 1.25 and is held at 1; a white of zero,
  // a missing one or a filter without whiteNits gives 1 as well.
  EXPECT_FLOAT_EQ(filter.whiteGain(200), 0.5f);
  EXPECT_FLOAT_EQ(filter.whiteGain(80), 1);
  EXPECT_FLOAT_EQ(filter.whiteGain(0), 1);
  EXPECT_FLOAT_EQ(filter.whiteGain(std::nullopt), 1);
  EXPECT_FLOAT_EQ(VideoFilter().whiteGain(200), 1);
}

// Lattice colours are the index divided by size - 1, so size 1 would divide by zero.
TEST(VideoFilterCube, SizeBelowTwoIsRefused) {
  EXPECT_THROW((void)VideoFilter().cube(nullptr, 1, 1), std::invalid_argument);
  EXPECT_THROW((void)VideoFilter().cube(nullptr, 1, 0), std::invalid_argument);
}

TEST(VideoFilterCube, TableReceivesClampedColourAndMixes) {
  // Brightness pushes every colour above 1; the table doubles what it gets.
  VideoFilter filter = withTable();
  filter.brightness = 0.5;
  filter.gamma = 1.0001;  // keeps the grade on without changing values noticeably
  filter.lutMix = 0.5;
  const LUT3D table = identityTable(2, 2);
  const auto cube = filter.cube(&table, 1, 2);
  const Entry black = entryAt(cube, 2, 0, 0, 0);  // graded to 0.5, table gives 1, mixed 0.75
  EXPECT_NEAR(black.r, 0.75f, 1e-4f);
  const Entry white = entryAt(cube, 2, 1, 1, 1);  // graded to 1 (clamped), table 2, mixed 1.5
  EXPECT_NEAR(white.b, 1.5f, 1e-4f);
  EXPECT_EQ(white.a, 1.0f);
}

TEST(VideoFilterPass, NeutralFilterNeedsNoCube) {
  const VideoFilterPass pass(VideoFilter(), nullptr, 1);
  EXPECT_FALSE(pass.cube);
  // The size is 33 even when there is no cube, so it does not tell whether one was baked; `cube`
  // does.
  EXPECT_EQ(pass.cubeSize, 33);
  EXPECT_TRUE(pass.isIdentity());
  // The threshold is 0.9995: just above it nothing is baked, just below it a cube is.
  EXPECT_FALSE(VideoFilterPass(VideoFilter(), nullptr, 0.9996f).cube);
  EXPECT_TRUE(VideoFilterPass(VideoFilter(), nullptr, 0.999f).cube);
}

TEST(VideoFilterPass, WhiteGainBakesAScaledIdentityCube) {
  const VideoFilterPass pass(VideoFilter(), nullptr, 0.99f);
  ASSERT_TRUE(pass.cube);
  EXPECT_EQ(pass.cubeSize, 33);
  ASSERT_EQ(pass.cube->size(), 33u * 33 * 33 * 16);
  EXPECT_FALSE(pass.isIdentity());
  // w is about 0.9954, so the brightest entry comes out just below 1.
  const float w = std::pow(0.99f, 0.45454544f);
  for (const auto& [r, g, b] : {std::array{0, 0, 0}, std::array{32, 0, 0}, std::array{1, 2, 3}, std::array{32, 32, 32},
                                std::array{5, 17, 31}}) {
    const Entry e = entryAt(*pass.cube, 33, r, g, b);
    EXPECT_FLOAT_EQ(e.r, static_cast<float>(r) / 32 * w);
    EXPECT_FLOAT_EQ(e.g, static_cast<float>(g) / 32 * w);
    EXPECT_FLOAT_EQ(e.b, static_cast<float>(b) / 32 * w);
    EXPECT_EQ(e.a, 1.0f);
  }
}

// The cube takes the table's size, held within 33...64: 17 is raised to 33, 65 is lowered to 64
// and 40 stays.
TEST(VideoFilterPass, CubeSizeFollowsTheTable) {
  const struct {
    int tableSize;
    int cubeSize;
  } cases[] = {{65, 64}, {17, 33}, {40, 40}};
  for (const auto& c : cases) {
    const LUT3D table = identityTable(c.tableSize);
    const VideoFilterPass pass(withTable(), &table, 1);
    ASSERT_TRUE(pass.cube) << c.tableSize;
    EXPECT_EQ(pass.cubeSize, c.cubeSize) << c.tableSize;
    EXPECT_EQ(pass.cube->size(), static_cast<std::size_t>(c.cubeSize * c.cubeSize * c.cubeSize * 16));
    // An identity table leaves the lattice colours where they are.
    const Entry e = entryAt(*pass.cube, c.cubeSize, c.cubeSize - 1, 0, c.cubeSize / 2);
    // The entry read has red at the last index and green at the first, hence 1 and 0.
    EXPECT_NEAR(e.r, 1, 1e-5f);
    EXPECT_NEAR(e.g, 0, 1e-5f);
  }
}

TEST(VideoFilterPass, UnusedTableGivesNoCube) {
  const LUT3D table = identityTable(17);
  VideoFilter faint = withTable();
  // So small a mix counts as none, and the table alone then gives no reason to bake.
  faint.lutMix = 0.0004;
  EXPECT_FALSE(VideoFilterPass(faint, &table, 1).cube);
  EXPECT_EQ(VideoFilterPass(faint, &table, 1).cubeSize, 33);
  // The filter names a table, but none was handed in, so there is nothing to bake.
  EXPECT_FALSE(VideoFilterPass(withTable(), nullptr, 1).cube);
  // A table handed in for a filter that refers to none is not applied.
  EXPECT_FALSE(VideoFilterPass(VideoFilter(), &table, 1).cube);
}

TEST(VideoFilterPass, WithoutGeometryKeepsColourAndSharpness) {
  VideoFilter filter;
  filter.zoom = 2;
  filter.sharpness = 0.5;
  filter.contrast = 1.2;
  const VideoFilterPass pass(filter, nullptr, 1);
  ASSERT_TRUE(pass.cube);
  const VideoFilterPass stripped = pass.withoutGeometry();
  EXPECT_EQ(stripped.filter.zoom, 1);
  EXPECT_EQ(stripped.filter.sharpness, 0.5);
  // Contrast is already baked into the cube, so the copy's filter goes back to neutral. Sharpness
  // stays, because a cube maps single colours and cannot hold an effect that depends on
  // neighbouring pixels.
  EXPECT_EQ(stripped.filter.contrast, 1);
  EXPECT_EQ(stripped.cube, pass.cube);
  EXPECT_EQ(stripped.cubeSize, pass.cubeSize);
  EXPECT_FALSE(stripped.isIdentity());
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

// Each channel's own steps are worked out once per lattice index; every entry must still be
// exactly the grade of its lattice point, with hue, saturation and lift mixing the channels.
TEST(VideoFilterCube, EveryEntryIsTheGradeOfItsLatticePoint) {
  VideoFilter filter;
  filter.brightness = 0.05;
  filter.contrast = 1.3;
  filter.gamma = 0.9;
  filter.kelvin = 5200;
  filter.tint = 0.2;
  filter.hue = 25;
  filter.saturation = 1.4;
  filter.gainBlue = 1.1;
  filter.liftRed = 0.03;
  // With size 9 the lattice steps are eighths, which floats hold exactly, so the colours passed to
  // graded() carry no rounding.
  const int size = 9;
  const auto bytes = filter.cube(nullptr, 1, size);
  const float last = size - 1;
  // Runs in the cube's own order, red fastest, and so must advance in the innermost loop.
  std::size_t n = 0;
  for (int b = 0; b < size; ++b)
    for (int g = 0; g < size; ++g)
      for (int r = 0; r < size; ++r, ++n) {
        float entry[4];
        std::memcpy(entry, bytes.data() + n * sizeof entry, sizeof entry);
        const RGBColor expected = filter.graded({r / last, g / last, b / last});
        // Compared without tolerance: with no table and a white gain of 1, baking may not add even
        // a rounding difference to graded().
        ASSERT_EQ(entry[0], expected.red) << r << " " << g << " " << b;
        ASSERT_EQ(entry[1], expected.green) << r << " " << g << " " << b;
        ASSERT_EQ(entry[2], expected.blue) << r << " " << g << " " << b;
        ASSERT_EQ(entry[3], 1.0f);
      }
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

// Every entry of a cube, also one large enough to be baked on several threads, is the grade of its lattice
// colour, mixed with the table and scaled by the white gain.
TEST(VideoFilterCube, EveryEntryIsTheGradedLatticeColourMixedWithTheTable) {
  VideoFilter filter;
  filter.brightness = 0.05;
  filter.contrast = 1.2;
  filter.saturation = 1.3;
  filter.hue = 25;
  filter.kelvin = 5200;
  filter.tint = 0.2;
  filter.gamma = 0.9;
  filter.gainRed = 1.1;
  filter.liftRed = 0.03;
  filter.liftBlue = 0.05;
  filter.lutMix = 0.6;
  // This table returns 0.8 of what it gets. A graded 0.5 gives 0.4, mixed at 0.6 that is 0.44, and
  // times w (about 0.909) the entry is about 0.40.
  const LUT3D table = identityTable(9, 0.8f);
  for (const int size : {5, 64}) {
    const auto cube = filter.cube(&table, 0.81f, size);
    const float w = std::pow(0.81f, 0.45454544f);
    const float last = static_cast<float>(size - 1);
    for (int b = 0; b < size; ++b)
      for (int g = 0; g < size; ++g)
        for (int r = 0; r < size; ++r) {
          const RGBColor graded = filter.graded({r / last, g / last, b / last});
          // The mix starts from the limited colour as well, not only the table look-up, so a
          // graded value above 1 cannot leak through the unmixed share.
          const RGBColor a{std::clamp(graded.red, 0.0f, 1.0f), std::clamp(graded.green, 0.0f, 1.0f),
                           std::clamp(graded.blue, 0.0f, 1.0f)};
          const RGBColor t = table.sample(a);
          const Entry e = entryAt(cube, size, r, g, b);
          ASSERT_NEAR(e.r, (a.red + (t.red - a.red) * 0.6f) * w, kTolerance) << size << " " << r << " " << g << " " << b;
          ASSERT_NEAR(e.g, (a.green + (t.green - a.green) * 0.6f) * w, kTolerance);
          ASSERT_NEAR(e.b, (a.blue + (t.blue - a.blue) * 0.6f) * w, kTolerance);
          ASSERT_EQ(e.a, 1.0f);
        }
  }
}

}  // namespace
}  // namespace tarnivox
