/*
 * Pins down ModeCondition, which a display mode meets either by an exact pixel size or by a
 * minimum aspect ratio. The tests cover matching, the choices offered for a list of modes, the
 * titles shown to the user, and the JSON form with its errors. Equality and hashing come last and
 * have to tell the two kinds apart even when their numbers agree.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Entities/Display/ModeCondition.hpp"

namespace tarnivox {
namespace {

// Gives a mode whose size in points equals its size in pixels, for tests where that difference
// plays no part. The ID is 1 each time.
DisplayMode pixels(std::int64_t pw, std::int64_t ph, double hz = 60) { return {1, pw, ph, pw, ph, hz, true}; }

TEST(ModeConditionTests, ResolutionComparesPixelsNotPoints) {
  const auto condition = ModeCondition::resolution(2560, 1440);
  // This mode has the wanted size in points but 5120 × 2880 pixels, so it fails; the next has half
  // the points and the right pixels, and matches although it is not usable for the desktop.
  EXPECT_FALSE(condition.matches({1, 2560, 1440, 5120, 2880, 60, true}));
  EXPECT_TRUE(condition.matches({1, 1280, 720, 2560, 1440, 60, false}));
  EXPECT_TRUE(ModeCondition::resolution(3840, 2160).matches({1, 1920, 1080, 3840, 2160, 30, true}));
  EXPECT_FALSE(condition.matches(pixels(2560, 1600)));
}

TEST(ModeConditionTests, AspectAtLeastHasOnePercentTolerance) {
  struct Case {
    ModeCondition condition;
    DisplayMode mode;
    bool matches;
  };
  // The limits are 16/9 × 0.99 = 1.76 and 21/9 × 0.99 = 2.31. The zero and negative sizes need a
  // check of their own: as plain quotients, 1920/0 is infinite and would pass, and 1.78 would
  // exceed the −1.78 of 16:−9.
  const auto wide = ModeCondition::aspectAtLeast(16, 9);
  const auto ultra = ModeCondition::aspectAtLeast(21, 9);
  const Case cases[] = {
      {wide, pixels(1920, 1080), true},
      {wide, pixels(1761, 1000), true},   // 1.761 is within 1 % of 1.777…
      {wide, pixels(1750, 1000), false},  // 1.75 is not
      {wide, pixels(3440, 1440), true},
      {wide, pixels(1920, 1200), false},
      {ultra, pixels(3440, 1440), true},
      {ultra, pixels(2560, 1080), true},
      {ultra, pixels(1920, 1080), false},
      {ModeCondition::aspectAtLeast(16, 0), pixels(1920, 1080), false},
      {ModeCondition::aspectAtLeast(16, -9), pixels(1920, 1080), false},
      {wide, pixels(1920, 0), false},
      {wide, pixels(1920, -1080), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.condition.matches(c.mode), c.matches)
        << c.condition.title() << " vs " << c.mode.pixelWidth << "x" << c.mode.pixelHeight;
}

TEST(ModeConditionTests, OfferedResolutionsAreDistinctAndSortedBySize) {
  std::vector<DisplayMode> modes{pixels(1920, 1080, 60), pixels(1920, 1080, 50), pixels(3840, 2160),
                                 pixels(1920, 1200)};
  modes[1].isUsableForDesktop = false;  // still offered
  const std::vector<ModeCondition> expected{ModeCondition::resolution(3840, 2160),
                                            ModeCondition::resolution(1920, 1200),
                                            ModeCondition::resolution(1920, 1080)};
  // The two 1920 × 1080 modes differ only in rate and usability and give one entry. Larger sizes
  // come first, and at equal width the taller one leads.
  EXPECT_EQ(ModeCondition::resolutions(modes), expected);
  EXPECT_TRUE(ModeCondition::resolutions({}).empty());
}

TEST(ModeConditionTests, AspectsAreOfferedInOrder) {
  const std::vector<ModeCondition> expected{ModeCondition::aspectAtLeast(16, 9), ModeCondition::aspectAtLeast(21, 9),
                                            ModeCondition::aspectAtLeast(32, 9)};
  EXPECT_EQ(ModeCondition::aspects, expected);
}

TEST(ModeConditionTests, Titles) {
  EXPECT_EQ(ModeCondition::resolution(1920, 1080).title(), "1920 \u00D7 1080");
  EXPECT_EQ(ModeCondition::resolution(10000, 1080).title(), "10000 \u00D7 1080");  // no digit grouping
  EXPECT_EQ(ModeCondition::aspectAtLeast(21, 9).title(), "21:9 и шире");
}

TEST(ModeConditionTests, ListTitlesJoinAlternativesInRussian) {
  const auto a = ModeCondition::aspectAtLeast(21, 9);
  const auto b = ModeCondition::resolution(3840, 2160);
  const auto c = ModeCondition::resolution(2560, 1440);
  EXPECT_EQ(title(std::vector<ModeCondition>{}), "");
  EXPECT_EQ(title(std::vector{a}), "21:9 и шире");
  EXPECT_EQ(title(std::vector{a, b}), "21:9 и шире или 3840 × 2160");
  // Commas part the alternatives except before the last, which gets the word for "or"; a single
  // condition stands without either.
  EXPECT_EQ(title(std::vector{a, b, c}), "21:9 и шире, 3840 × 2160 или 2560 × 1440");
  // Titles are Russian unless a language is passed.
  EXPECT_EQ(title(std::vector{b, c}, "en"), "3840 × 2160 or 2560 × 1440");
}

TEST(ModeConditionTests, JsonRoundTrip) {
  const auto resolution = ModeCondition::resolution(3840, 2160);
  const auto aspect = ModeCondition::aspectAtLeast(21, 9);
  EXPECT_EQ(resolution.toJson(), json::parse(R"({"resolution": {"width": 3840, "height": 2160}})"));
  EXPECT_EQ(aspect.toJson(), json::parse(R"({"aspectAtLeast": {"width": 21, "height": 9}})"));
  EXPECT_EQ(ModeCondition::fromJson(resolution.toJson()), resolution);
  EXPECT_EQ(ModeCondition::fromJson(aspect.toJson()), aspect);
  // Unknown keys are ignored both beside the case and inside its payload, so this still counts as
  // a single case.
  EXPECT_EQ(ModeCondition::fromJson(json::parse(R"({"other": 1, "aspectAtLeast": {"width": 32, "height": 9, "x": 0}})")),
            ModeCondition::aspectAtLeast(32, 9));
}

TEST(ModeConditionTests, MalformedJsonFails) {
  // These are all well-formed JSON, so what is tested is the decoding: two cases, a missing,
  // fractional or quoted number, a payload that is no object, no known case, and a top level that
  // is no object.
  const char* inputs[] = {
      R"({"resolution": {"width": 1, "height": 2}, "aspectAtLeast": {"width": 1, "height": 2}})",
      R"({"resolution": {"width": 1}})",
      R"({"resolution": {"width": 1, "height": 2.5}})",
      R"({"resolution": {"width": "1", "height": 2}})",
      R"({"resolution": [1, 2]})",
      R"({})",
      R"({"other": {"width": 1, "height": 2}})",
      R"([1, 2])",
  };
  for (const auto* input : inputs) EXPECT_THROW(ModeCondition::fromJson(json::parse(input)), DecodingError) << input;
}

TEST(ModeConditionTests, NoCaseAndTwoCasesGiveTheFixedDescription) {
  // In the second input the payload of aspectAtLeast is empty. The error must still be the one
  // about the number of cases, so the count is checked before a payload's missing fields are
  // reported.
  for (const auto* input : {R"({})", R"({"resolution": {"width": 1, "height": 2}, "aspectAtLeast": {}})"}) {
    try {
      ModeCondition::fromJson(json::parse(input));
      // Reached only when nothing was thrown.
      FAIL() << input;
    } catch (const DecodingError& error) {
      EXPECT_NE(std::string(error.what()).find(json::kInvalidCaseCount), std::string::npos) << error.what();
    }
  }
}

TEST(ModeConditionTests, EqualityAndHashFollowCaseAndPayload) {
  EXPECT_NE(ModeCondition::resolution(16, 9), ModeCondition::aspectAtLeast(16, 9));
  EXPECT_EQ(ModeCondition::resolution(16, 9), ModeCondition::resolution(16, 9));
  // Width and height are not interchangeable.
  EXPECT_NE(ModeCondition::resolution(16, 9), ModeCondition::resolution(9, 16));
  const std::hash<ModeCondition> hash;
  EXPECT_EQ(hash(ModeCondition::aspectAtLeast(21, 9)), hash(ModeCondition::aspectAtLeast(21, 9)));
  // Hash functions in general may collide, but this demands that the kind of condition goes into
  // the hash along with the numbers.
  EXPECT_NE(hash(ModeCondition::resolution(21, 9)), hash(ModeCondition::aspectAtLeast(21, 9)));
}

}  // namespace
}  // namespace tarnivox
