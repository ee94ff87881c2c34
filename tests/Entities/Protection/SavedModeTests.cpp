/*
 * Checks a saved display mode as a plain value: its JSON form, its equality and hash, and its
 * looser comparison with a live DisplayMode. Equality is exact while matches() tolerates a small
 * difference in refresh rate, so one cannot stand in for the other. The mode() helper supplies the
 * live side in the last test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Entities/Protection/SavedMode.hpp"

namespace tarnivox {
namespace {

TEST(SavedMode, JsonRoundTripAndRequiredKeys) {
  const SavedMode mode{1512, 982, 3024, 1964, 59.94};
  EXPECT_EQ(mode.toJson(),
            Json::parse(R"({"width":1512,"height":982,"pixelWidth":3024,"pixelHeight":1964,"refreshRate":59.94})"));
  EXPECT_EQ(SavedMode::fromJson(mode.toJson()), mode);
  // A whole refresh rate written as an integer still reads.
  EXPECT_EQ(SavedMode::fromJson(Json::parse(R"({"width":1,"height":2,"pixelWidth":3,"pixelHeight":4,"refreshRate":60})")),
            (SavedMode{1, 2, 3, 4, 60}));
  for (const char* key : {"width", "height", "pixelWidth", "pixelHeight", "refreshRate"}) {
    Json incomplete = mode.toJson();
    incomplete.erase(key);
    EXPECT_THROW(SavedMode::fromJson(incomplete), DecodingError) << key;
  }
  // Sizes must be whole numbers, so a width of 1.5 is refused instead of rounded.
  EXPECT_THROW(SavedMode::fromJson(Json::parse(R"({"width":1.5,"height":2,"pixelWidth":3,"pixelHeight":4,"refreshRate":60})")),
               DecodingError);
}

TEST(SavedMode, EqualityIsExactAndHashFollowsIt) {
  EXPECT_NE((SavedMode{1, 2, 3, 4, 60}), (SavedMode{1, 2, 3, 4, 59.94}));
  // 0.0 and -0.0 compare equal but differ in their bits, so hashing the raw bits would break the
  // rule that equal values hash alike.
  EXPECT_EQ(std::hash<SavedMode>{}(SavedMode{1, 2, 3, 4, 0.0}), std::hash<SavedMode>{}(SavedMode{1, 2, 3, 4, -0.0}));
}

DisplayMode mode(double refreshRate, std::int64_t pixelHeight = 1080) {
  return DisplayMode{.id = 1, .width = 1920, .height = 1080, .pixelWidth = 1920, .pixelHeight = pixelHeight,
                     .refreshRate = refreshRate, .isUsableForDesktop = true};
}

TEST(SavedMode, CopiesAModeAndMatchesWithinHalfAHertz) {
  const SavedMode saved(mode(60));
  EXPECT_EQ(saved, (SavedMode{1920, 1080, 1920, 1080, 60}));
  for (const double rate : {60.0, 59.94, 60.5, 59.5}) EXPECT_TRUE(saved.matches(mode(rate))) << rate;
  // 60.51 is 0.51 away from 60 and falls outside the tolerance.
  for (const double rate : {60.51, 59.49, std::nan("")}) EXPECT_FALSE(saved.matches(mode(rate))) << rate;
  EXPECT_FALSE(saved.matches(mode(60, 1200)));
  EXPECT_FALSE((SavedMode{1920, 1080, 1920, 1080, std::nan("")}).matches(mode(60)));
}

}  // namespace
}  // namespace tarnivox
