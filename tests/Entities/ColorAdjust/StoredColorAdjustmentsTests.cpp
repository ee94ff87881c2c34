/*
 * Checks how a stored map of color adjustments is split on reading and joined again on writing.
 * Readable records go to adjustments and the others stay as raw JSON in unreadable, so that toJson
 * can write them back unchanged. A record that reads as neutral lands in neither map and
 * disappears on the next write.
 */
#include "Entities/ColorAdjust/StoredColorAdjustments.hpp"

#include <gtest/gtest.h>

namespace tarnivox {
namespace {

TEST(StoredColorAdjustments, ReadsEachRecordByItselfAndKeepsTheBadOnesApart) {
  const Json stored = Json::parse(R"({
      "1-2-3": {"kelvin": 2700, "gamma": 1, "contrast": 0.9, "inverted": false},
      "4-5-6": {"gamma": 1.2},
      "7-8-9": {},
      "bad-type": {"kelvin": "warm"},
      "bad-flag": {"inverted": 0},
      "not-a-record": [1, 2],
      "null": null})");
  // "7-8-9" is readable but neutral, so it shows up in neither of the maps checked below.
  const auto read = StoredColorAdjustments::fromJson(stored);
  EXPECT_EQ(read.adjustments, (std::map<std::string, ColorAdjustment>{{"1-2-3", {2700, 1, 0.9, false}},
                                                                       {"4-5-6", {6500, 1.2, 1, false}}}));
  EXPECT_EQ(read.unreadable, Json::parse(R"({"bad-type": {"kelvin": "warm"}, "bad-flag": {"inverted": 0},
                                             "not-a-record": [1, 2], "null": null})"));
  // Written back: every readable record in full, the unreadable ones as they were, the
  // neutral one gone.
  EXPECT_EQ(read.toJson(), Json::parse(R"({
      "1-2-3": {"kelvin": 2700, "gamma": 1, "contrast": 0.9, "inverted": false},
      "4-5-6": {"kelvin": 6500, "gamma": 1.2, "contrast": 1, "inverted": false},
      "bad-type": {"kelvin": "warm"}, "bad-flag": {"inverted": 0}, "not-a-record": [1, 2], "null": null})"));
  // Reading the written form again must change nothing, or each load and save would alter the data
  // a little more.
  EXPECT_EQ(StoredColorAdjustments::fromJson(read.toJson()), read);
}

TEST(StoredColorAdjustments, AnythingButAnObjectReadsAsEmpty) {
  // The array holding a valid record is dropped as well: without keys there is nothing to file it
  // under.
  for (const char* text : {"[]", "[{\"kelvin\": 3000}]", "\"text\"", "12", "null", "true"}) {
    const auto read = StoredColorAdjustments::fromJson(Json::parse(text));
    EXPECT_TRUE(read.adjustments.empty()) << text;
    EXPECT_TRUE(read.unreadable.empty()) << text;
    EXPECT_EQ(read.toJson(), Json::object()) << text;
  }
}

TEST(StoredColorAdjustments, AReadableRecordWinsOverAnUnreadableOneOfTheSameKey) {
  StoredColorAdjustments stored;
  // Both maps hold the key, as happens when an adjustment is set for a record that could not be
  // read; the new value replaces the old raw one.
  stored.unreadable["1-2-3"] = "old";
  stored.adjustments["1-2-3"] = {5000, 1, 1, true};
  EXPECT_EQ(stored.toJson(),
            Json::parse(R"({"1-2-3": {"kelvin": 5000, "gamma": 1, "contrast": 1, "inverted": true}})"));
}

}  // namespace
}  // namespace tarnivox
