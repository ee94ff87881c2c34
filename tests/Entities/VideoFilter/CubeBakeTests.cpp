// The colour cube is baked four or eight entries at a time, channel by channel, for speed; every
// value it holds must still be, to the bit, what the plain entry-by-entry recipe gives: the grade
// of the lattice colour, limited to 0...1 and mixed with the table's trilinear sample when there
// is a table, times the white gain, then 1. Both ways of baking are checked on every processor
// that has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Entities/VideoFilter/LUT3D.hpp"
#include "Entities/VideoFilter/VideoFilter.hpp"

namespace tarnivox {
namespace {

// The recipe, one entry at a time.
std::vector<float> referenceCube(const VideoFilter& filter, const LUT3D* table, float whiteGain, int size) {
  const float w = std::pow(whiteGain, 0.45454544f);
  const bool grades = filter.hasGrade();
  const bool mixes = table != nullptr && filter.lutMix > 0;
  const auto mix = static_cast<float>(filter.lutMix);
  const auto last = static_cast<float>(size - 1);
  std::vector<float> out;
  for (int b = 0; b < size; ++b)
    for (int g = 0; g < size; ++g)
      for (int r = 0; r < size; ++r) {
        const RGBColor lattice{static_cast<float>(r) / last, static_cast<float>(g) / last, static_cast<float>(b) / last};
        RGBColor v = grades ? filter.graded(lattice) : lattice;
        if (mixes) {
          const RGBColor a{std::clamp(v.red, 0.0f, 1.0f), std::clamp(v.green, 0.0f, 1.0f), std::clamp(v.blue, 0.0f, 1.0f)};
          const RGBColor t = table->sample(a);
          v = {a.red + (t.red - a.red) * mix, a.green + (t.green - a.green) * mix, a.blue + (t.blue - a.blue) * mix};
        }
        out.insert(out.end(), {v.red * w, v.green * w, v.blue * w, 1.0f});
      }
  return out;
}

// A table of `size`³ entries drawn from a seeded generator, reaching past 0...1, with the
// domain given.
LUT3D randomTable(int size, unsigned seed, const std::string& domain = "") {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> value(-0.2f, 1.2f);
  std::string text = "LUT_3D_SIZE " + std::to_string(size) + "\n" + domain;
  for (int n = 0; n < size * size * size; ++n)
    text += std::to_string(value(generator)) + " " + std::to_string(value(generator)) + " " +
            std::to_string(value(generator)) + "\n";
  return LUT3D(text);
}

VideoFilter strongCurve() {
  VideoFilter f;
  f.brightness = -0.1;
  f.contrast = 2;
  f.gamma = 0.45;
  f.saturation = 1.9;
  f.hue = -140;
  f.kelvin = 3000;
  f.tint = -0.6;
  f.gainRed = 1.6;
  f.gainGreen = 0.7;
  f.liftRed = -0.2;
  f.liftGreen = 0.25;
  f.lutMix = 1;
  return f;
}

VideoFilter mildGrade(double lutMix) {
  VideoFilter f;
  f.brightness = 0.05;
  f.contrast = 1.2;
  f.saturation = 1.1;
  f.hue = 10;
  f.kelvin = 5600;
  f.tint = 0.1;
  f.gamma = 0.95;
  f.gainRed = 1.05;
  f.liftBlue = 0.02;
  f.lutMix = lutMix;
  return f;
}

// A grade beyond what any stored record holds: a negative gamma makes a black channel infinite
// (and the hue rotation then makes its entry not a number), and saturation and lift overflow
// single precision elsewhere.
VideoFilter overflowingGrade() {
  VideoFilter f;
  f.contrast = 1.5;
  f.gamma = -1;
  f.hue = 30;
  f.saturation = 1e30;
  f.liftGreen = -1e30;
  f.lutMix = 0.7;
  return f;
}

// A grade far outside what the controls offer: values far beyond 0...1 before the table.
VideoFilter extremeGrade() {
  VideoFilter f;
  f.brightness = 3;
  f.contrast = 0.01;
  f.saturation = -50;
  f.hue = 179;
  f.gainBlue = -4;
  f.liftRed = 1e6;
  f.lutMix = 0.5;
  return f;
}

TEST(CubeBake, EveryValueIsTheEntryByEntryRecipeToTheBit) {
  const LUT3D table2 = randomTable(2, 1);
  const LUT3D table17 = randomTable(17, 2, "DOMAIN_MIN 0.1 -0.2 0\nDOMAIN_MAX 0.9 1.3 0.5\n");
  const LUT3D table33 = randomTable(33, 3);
  const LUT3D table65 = randomTable(65, 4);
  struct Case {
    const char* what;
    VideoFilter filter;
    const LUT3D* table;
    float whiteGain;
    bool alsoLarge = false;  // also at 33³ and 64³, the largest size baked (a few cases, for time)
  };
  const std::vector<Case> cases{
      {"identity", VideoFilter(), nullptr, 1, true},
      {"white gain alone", VideoFilter(), nullptr, 0.6f},
      {"identity grade through a table", VideoFilter(), &table33, 1},
      {"mild grade, no table", mildGrade(1), nullptr, 0.9f},
      {"mild grade, table mixed", mildGrade(0.8), &table65, 0.9f, true},
      {"mild grade, table set to nothing", mildGrade(0), &table33, 1},
      {"strong curve, small table", strongCurve(), &table2, 1},
      {"strong curve, table with a domain", strongCurve(), &table17, 0.75f, true},
      {"strong curve, no table", strongCurve(), nullptr, 1},
      {"extreme grade, table", extremeGrade(), &table17, 1},
      {"extreme grade, no table", extremeGrade(), nullptr, 0.5f},
      {"overflowing grade, table", overflowingGrade(), &table17, 1},
      {"overflowing grade, largest table", overflowingGrade(), &table65, 0.9f},
      {"overflowing grade, no table", overflowingGrade(), nullptr, 0.8f},
  };
  std::vector<std::pair<const char*, VideoFilter::CubeLanes>> ways{{"fastest", VideoFilter::CubeLanes::fastest},
                                                                    {"four lanes", VideoFilter::CubeLanes::four}};
  if (VideoFilter::eightLanesAvailable()) ways.emplace_back("eight lanes", VideoFilter::CubeLanes::eight);
  // Sizes below, at and past whole groups of four and eight entries.
  for (const auto& c : cases)
    for (const int size : {2, 3, 4, 5, 8, 9, 12, 17, 33, 64}) {
      if (size >= 33 && !c.alsoLarge) continue;
      const auto expected = referenceCube(c.filter, c.table, c.whiteGain, size);
      for (const auto& [way, lanes] : ways) {
        const auto baked = c.filter.cube(c.table, c.whiteGain, size, lanes);
        ASSERT_EQ(baked.size(), expected.size() * sizeof(float)) << c.what << ", size " << size << ", " << way;
        std::vector<float> values(expected.size());
        std::memcpy(values.data(), baked.data(), baked.size());
        std::size_t differing = 0;
        std::size_t first = 0;
        for (std::size_t i = 0; i < values.size(); ++i)
          if (std::bit_cast<std::uint32_t>(values[i]) != std::bit_cast<std::uint32_t>(expected[i]) && differing++ == 0)
            first = i;
        EXPECT_EQ(differing, 0u) << c.what << ", size " << size << ", " << way << ": first at entry " << first / 4
                                 << ", channel " << first % 4 << ": " << values[first] << " instead of "
                                 << expected[first];
      }
    }
}

// Without AVX2 the cube is still baked, four entries at a time; asking for eight is refused.
TEST(CubeBake, EightLanesAreRefusedWhereTheProcessorLacksThem) {
  if (VideoFilter::eightLanesAvailable()) {
    EXPECT_NO_THROW((void)VideoFilter().cube(nullptr, 1, 2, VideoFilter::CubeLanes::eight));
  } else {
    EXPECT_THROW((void)VideoFilter().cube(nullptr, 1, 2, VideoFilter::CubeLanes::eight), std::invalid_argument);
  }
}

// The extreme grade must really reach past 0...1 on both sides before the table (where the bake
// limits values and the table clamps positions), or the case above proves less.
TEST(CubeBake, TheExtremeGradeReachesPastBothEdges) {
  const auto values = referenceCube(extremeGrade(), nullptr, 1, 17);
  EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](float v) { return v > 1; }));
  EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](float v) { return v < 0; }));
}

// The overflowing grade must really give infinite values and values that are not a number, both
// before the table (where the bake limits them to 0...1) and without one.
TEST(CubeBake, TheOverflowingGradeGivesInfinitiesAndNotANumber) {
  const auto values = referenceCube(overflowingGrade(), nullptr, 1, 17);
  EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](float v) { return std::isinf(v) && v > 0; }));
  EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](float v) { return std::isinf(v) && v < 0; }));
  EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](float v) { return std::isnan(v); }));
  EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](float v) { return std::isfinite(v) && v != 1; }));
}

}  // namespace
}  // namespace tarnivox
