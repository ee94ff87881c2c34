/*
 * Checks the stored form of a display group and the density arithmetic used to match displays with
 * each other. Groups go through toJson and fromJson, which must agree on the full set of keys;
 * pointsPerInch relates a mode to a physical size in millimetres, and closestToDensity picks the
 * resolution group nearest to a wanted value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Entities/DisplayGroup/DisplayDensity.hpp"
#include "Entities/DisplayGroup/DisplayGroup.hpp"

namespace tarnivox {
namespace {

TEST(DisplayGroup, NewGroupsHaveTheirOwnIdsAndEncodeEveryKey) {
  const DisplayGroup a("Стол");
  const DisplayGroup b("Стол");
  EXPECT_NE(a.id, b.id);
  EXPECT_TRUE(a.members.empty());
  EXPECT_FALSE(a.syncsBrightness);
  EXPECT_FALSE(a.syncsColor);
  const Json json = a.toJson();
  for (const char* key : {"id", "name", "members", "syncsBrightness", "syncsColor"}) EXPECT_TRUE(json.contains(key)) << key;
  EXPECT_EQ(json["id"], a.id.string());
}

TEST(DisplayGroup, JsonRoundTripAndRequiredKeys) {
  DisplayGroup group("Pair");
  // The repeated member must survive the round trip: the list is neither sorted nor stripped of
  // duplicates.
  group.members = {"16-1-9", "16-1-9", "610-2-0"};
  group.syncsColor = true;
  EXPECT_EQ(DisplayGroup::fromJson(group.toJson()), group);
  EXPECT_EQ(std::hash<DisplayGroup>{}(DisplayGroup::fromJson(group.toJson())), std::hash<DisplayGroup>{}(group));
  // Reading fills in no defaults, so leaving out a single key is an error, even for the two flags.
  for (const char* key : {"id", "name", "members", "syncsBrightness", "syncsColor"}) {
    Json incomplete = group.toJson();
    incomplete.erase(key);
    EXPECT_THROW(DisplayGroup::fromJson(incomplete), DecodingError) << key;
  }
  Json badId = group.toJson();
  badId["id"] = "not-a-uuid";
  EXPECT_THROW(DisplayGroup::fromJson(badId), DecodingError);
}

DisplayMode pointMode(std::int64_t width, std::int64_t height) {
  return DisplayMode{.id = 1, .width = width, .height = height, .pixelWidth = width, .pixelHeight = height,
                     .refreshRate = 60, .isUsableForDesktop = true};
}

ResolutionGroup group(std::int64_t width, bool hiDPI) {
  return ResolutionGroup{.width = width, .height = width / 2, .isHiDPI = hiDPI, .modes = {pointMode(width, width / 2)}};
}

TEST(DisplayGroup, PointsPerInch) {
  // The diagonal is about 2937 points over 685 mm, or 26.97 inches, which gives 108.9.
  EXPECT_NEAR(pointsPerInch(pointMode(2560, 1440), {597, 336}), 108.9, 0.05);
}

TEST(DisplayGroup, ClosestDensity) {
  // A physical diagonal of 10 inches (6 × 8); groups of about 100 and 120 points per inch.
  const Size tenInches{6 * 25.4, 8 * 25.4};
  // The groups are twice as wide as high, so the diagonal is the width times sqrt(1.25). Dividing
  // 1000 and 1200 by it gives widths 894 and 1073.
  const double k = std::sqrt(1.25);
  const std::vector<ResolutionGroup> plain = {group(static_cast<std::int64_t>(std::lround(1000 / k)), false),
                                              group(static_cast<std::int64_t>(std::lround(1200 / k)), false)};
  const double d0 = pointsPerInch(plain[0].modes[0], tenInches);
  const double d1 = pointsPerInch(plain[1].modes[0], tenInches);
  const double middle = (d0 + d1) / 2;
  // The tie checks below mean something only if both distances are exactly equal as doubles.
  ASSERT_EQ(std::fabs(d0 - middle), std::fabs(d1 - middle));
  EXPECT_EQ(closestToDensity(middle, plain, tenInches), plain[0]);
  auto withHiDPI = plain;
  withHiDPI[1].isHiDPI = true;
  // On a tie HiDPI beats list order; without it the first group wins.
  EXPECT_EQ(closestToDensity(middle, withHiDPI, tenInches), withHiDPI[1]);
  EXPECT_EQ(closestToDensity(d1 + 1, plain, tenInches), plain[1]);
  EXPECT_EQ(closestToDensity(middle, plain, {0, 336}), std::nullopt);
  EXPECT_EQ(closestToDensity(middle, {}, tenInches), std::nullopt);
}

}  // namespace
}  // namespace tarnivox
