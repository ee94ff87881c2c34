#include <gtest/gtest.h>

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
  EXPECT_THROW(SavedMode::fromJson(Json::parse(R"({"width":1.5,"height":2,"pixelWidth":3,"pixelHeight":4,"refreshRate":60})")),
               DecodingError);
}

TEST(SavedMode, EqualityIsExactAndHashFollowsIt) {
  EXPECT_NE((SavedMode{1, 2, 3, 4, 60}), (SavedMode{1, 2, 3, 4, 59.94}));
  EXPECT_EQ(std::hash<SavedMode>{}(SavedMode{1, 2, 3, 4, 0.0}), std::hash<SavedMode>{}(SavedMode{1, 2, 3, 4, -0.0}));
}

}  // namespace
}  // namespace tarnivox
