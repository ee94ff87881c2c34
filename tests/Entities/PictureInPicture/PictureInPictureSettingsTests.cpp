/*
 * Checks the stored form of the picture settings and the geometry derived from them. Decoding
 * demands each key except the crop, then brings turns, opacity and crop into range, so odd stored
 * values are mostly repaired while wrong types are refused. The crop and quarter turns determine
 * the content's proportions, and displayed() and source() convert rectangles between the picture
 * as captured and as shown, undoing each other.
 */
#include "Entities/PictureInPicture/PictureInPictureSettings.hpp"

#include <gtest/gtest.h>

namespace tarnivox {
namespace {

void expectRectNear(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-12);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-12);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-12);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-12);
}

// An unset crop is left out altogether, not written as null, which is why six keys remain.
TEST(PictureInPictureSettings, DefaultsEncodeToSixKeys) {
  const Json j = PictureInPictureSettings().toJson();
  EXPECT_EQ(j.size(), 6u);
  EXPECT_FALSE(j.contains("crop"));
  EXPECT_EQ(j["floats"], true);
  EXPECT_EQ(j["opacity"], 1.0);
  EXPECT_EQ(PictureInPictureSettings::fromJson(j), PictureInPictureSettings());
}

TEST(PictureInPictureSettings, RoundTripWithCrop) {
  PictureInPictureSettings settings;
  settings.flipsVertically = true;
  settings.quarterTurns = 3;
  settings.crop = Rect(0.25, 0.5, 0.5, 0.25);
  settings.opacity = 0.5;
  settings.passesClicks = true;
  settings.floats = false;
  const Json j = settings.toJson();
  // The rectangle is stored as two pairs, origin first and then size.
  EXPECT_EQ(j["crop"], json::parse("[[0.25, 0.5], [0.5, 0.25]]"));
  // Going through dump() and parse() tests the actual text, not just the value in memory.
  EXPECT_EQ(PictureInPictureSettings::fromJson(json::parse(j.dump())), settings);
}

TEST(PictureInPictureSettings, DecodingNeedsEveryKeyButCrop) {
  for (const char* key : {"flipsHorizontally", "flipsVertically", "quarterTurns", "floats", "opacity", "passesClicks"}) {
    Json j = PictureInPictureSettings().toJson();
    j.erase(key);
    EXPECT_THROW(PictureInPictureSettings::fromJson(j), DecodingError) << key;
  }
}

// Turns are reduced modulo 4 into 0..3, so 5 gives 1 and -1 gives 3. Opacity is limited to 0.3..1.
TEST(PictureInPictureSettings, StoredValuesAreBroughtIntoRange) {
  const struct {
    const char* json;
    int turns;
    double opacity;
    // The crop is cut to the unit square: an origin of (0.5, -0.5) with size 1 × 1 leaves (0.5, 0)
    // with size 0.5 × 0.5. One that lies outside or has no width is dropped.
    std::optional<Rect> crop;
  } cases[] = {
      {R"({"quarterTurns": 5, "opacity": 0.1})", 1, 0.3, std::nullopt},
      {R"({"quarterTurns": -1, "opacity": 2})", 3, 1.0, std::nullopt},
      {R"({"quarterTurns": 4, "opacity": 0.5, "crop": [[0.5, -0.5], [1, 1]]})", 0, 0.5, Rect(0.5, 0, 0.5, 0.5)},
      {R"({"quarterTurns": 2, "opacity": 0.5, "crop": [[2, 2], [1, 1]]})", 2, 0.5, std::nullopt},
      {R"({"quarterTurns": 2, "opacity": 0.5, "crop": [[0.2, 0.2], [0, 0.5]]})", 2, 0.5, std::nullopt},
      // Turns past 32 bits are taken modulo 4 from the whole 64-bit number.
      {R"({"quarterTurns": 4294967297, "opacity": 0.5})", 1, 0.5, std::nullopt},
      {R"({"quarterTurns": -4294967295, "opacity": 0.5})", 1, 0.5, std::nullopt},
      {R"({"quarterTurns": 9223372036854775807, "opacity": 0.5})", 3, 0.5, std::nullopt},
      {R"({"quarterTurns": -9223372036854775808, "opacity": 0.5})", 0, 0.5, std::nullopt},
      // Unsigned 64-bit turns, and whole numbers beyond 64 bits (which the JSON holds as reals).
      {R"({"quarterTurns": 9223372036854775808, "opacity": 0.5})", 0, 0.5, std::nullopt},
      {R"({"quarterTurns": 9223372036854775809, "opacity": 0.5})", 1, 0.5, std::nullopt},
      {R"({"quarterTurns": 18446744073709551614, "opacity": 0.5})", 2, 0.5, std::nullopt},
      {R"({"quarterTurns": 18446744073709551615, "opacity": 0.5})", 3, 0.5, std::nullopt},
      {R"({"quarterTurns": 18446744073709551616, "opacity": 0.5})", 0, 0.5, std::nullopt},
      {R"({"quarterTurns": -9223372036854775809, "opacity": 0.5})", 0, 0.5, std::nullopt},
      {R"({"quarterTurns": 1e300, "opacity": 0.5})", 0, 0.5, std::nullopt},
      {R"({"quarterTurns": -1e300, "opacity": 0.5})", 0, 0.5, std::nullopt},
      {R"({"quarterTurns": 7.0, "opacity": 0.5})", 3, 0.5, std::nullopt},
      {R"({"quarterTurns": -7.0, "opacity": 0.5})", 1, 0.5, std::nullopt},
      {R"({"quarterTurns": 6e0, "opacity": 0.5})", 2, 0.5, std::nullopt},
  };
  for (const auto& c : cases) {
    Json j = json::parse(c.json);
    // The rows spell out only the keys under test; the other required ones are added here, or
    // decoding would throw.
    for (const char* key : {"flipsHorizontally", "flipsVertically", "floats", "passesClicks"}) j[key] = false;
    const auto settings = PictureInPictureSettings::fromJson(j);
    EXPECT_EQ(settings.quarterTurns, c.turns) << c.json;
    EXPECT_EQ(settings.opacity, c.opacity) << c.json;
    EXPECT_EQ(settings.crop, c.crop) << c.json;
  }
}

// Repair stops at numbers that are not whole and at other types, so 1.5 is not rounded and the
// string "1" is not converted. A whole real such as 7.0 is still accepted.
TEST(PictureInPictureSettings, TurnsThatAreNoWholeNumberAreRefused) {
  for (const char* turns : {"1.5", "-0.25", "true", "\"1\"", "[1]"}) {
    Json j = PictureInPictureSettings().toJson();
    // Parsing each text gives a JSON value of its own type; assigning the text directly would make
    // all of them strings.
    j["quarterTurns"] = json::parse(turns);
    EXPECT_THROW(PictureInPictureSettings::fromJson(j), DecodingError) << turns;
  }
}

TEST(PictureInPictureSettings, FourTurnsComeBackToZero) {
  PictureInPictureSettings settings;
  for (int expected : {1, 2, 3, 0}) {
    settings.rotate();
    EXPECT_EQ(settings.quarterTurns, expected);
  }
}

// The crop is applied before the turn: half of 1920 is 960, giving 960 × 1080, and one quarter
// turn swaps that to 1080 × 960.
TEST(PictureInPictureSettings, ContentAspectIsCroppedAndTurned) {
  PictureInPictureSettings settings;
  settings.crop = Rect(0, 0, 0.5, 1);
  settings.quarterTurns = 1;
  EXPECT_EQ(settings.contentAspect({1920, 1080}), (Size{1080, 960}));
  settings.quarterTurns = 2;
  EXPECT_EQ(settings.contentAspect({1920, 1080}), (Size{960, 1080}));
}

// For the quarter at the origin, a horizontal flip and a single turn happen to give the same
// place, x = 1 - 0.5 = 0.5, so they are checked on separate settings.
TEST(PictureInPictureSettings, DisplayedAndSourceAreInverse) {
  const Rect quarter(0, 0, 0.5, 0.5);
  PictureInPictureSettings flipped;
  flipped.flipsHorizontally = true;
  expectRectNear(flipped.displayed(quarter), Rect(0.5, 0, 0.5, 0.5));

  PictureInPictureSettings turned;
  turned.quarterTurns = 1;
  expectRectNear(turned.displayed(quarter), Rect(0.5, 0, 0.5, 0.5));
  expectRectNear(turned.source(Rect(0.5, 0, 0.5, 0.5)), quarter);

  const Rect odd(0.1, 0.2, 0.3, 0.6);
  // Turns are set directly here, without the reduction done on decoding, so both conversions also
  // have to agree for -1 and 4. With the two flips this makes 6 × 2 × 2 = 24 combinations.
  for (int turns = -1; turns < 5; ++turns)
    for (const bool h : {false, true})
      for (const bool v : {false, true}) {
        PictureInPictureSettings s;
        s.quarterTurns = turns;
        s.flipsHorizontally = h;
        s.flipsVertically = v;
        expectRectNear(s.source(s.displayed(odd)), odd);
      }
}

}  // namespace
}  // namespace tarnivox
