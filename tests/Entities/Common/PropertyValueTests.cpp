/*
 * Checks base64 and the tagged JSON form in which property values are stored. JSON has no type for
 * bytes or dates, so these are written as an object with the single member $data or $date, and
 * reading turns that back into the value. Anything that only resembles a tag stays a dictionary.
 */
#include <gtest/gtest.h>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/PropertyValue.hpp"

namespace tarnivox {
namespace {

TEST(Base64, RoundTripsAndRejectsMalformedText) {
  // Lengths 0 to 6 cover the three endings: no padding, one "=" and two.
  for (const std::string text : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    const Bytes bytes(text.begin(), text.end());
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << text;
  }
  EXPECT_EQ(base64Encode(Bytes{'f', 'o', 'o', 'b'}), "Zm9vYg==");
  // A length that is no multiple of four, a character outside the alphabet, too much padding, and
  // padding before the end.
  for (const char* bad : {"Zm9", "Zm9v!A==", "Z===", "Zm=v", "=m9v"}) EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(PropertyValue, TaggedJsonRoundTripsEveryKind) {
  const PropertyValue value(PropertyDictionary{
      {"text", "привет"},
      {"integer", std::int64_t{-7}},
      {"real", 0.25},
      {"flag", true},
      {"bytes", Bytes{0, 1, 254}},
      {"date", dateFromSecondsSince1970(1'700'000'000.5)},
      {"list", PropertyArray{1, "two", PropertyArray{}}},
  });
  const Json tagged = toTaggedJson(value);
  // The bytes 00 01 FE split into the 6-bit groups 0, 0, 7 and 62, which are A, A, H and +.
  EXPECT_EQ(tagged["bytes"], Json({{"$data", "AAH+"}}));
  EXPECT_EQ(tagged["date"], Json({{"$date", 1'700'000'000.5}}));
  // Goes through the dumped text, so the kinds of the numbers and the half second of the date must
  // survive writing and parsing.
  EXPECT_EQ(fromTaggedJson(json::parse(tagged.dump())), value);
}

TEST(PropertyValue, TagsAreTakenOnlyInTheirExactForm) {
  // Two members, or base64 that does not decode: an ordinary dictionary.
  const auto twoMembers = fromTaggedJson(json::parse(R"({"$data":"AA==","x":1})"));
  ASSERT_TRUE(twoMembers && twoMembers->is<PropertyDictionary>());
  const auto badBase64 = fromTaggedJson(json::parse(R"({"$data":"%%%"})"));
  ASSERT_TRUE(badBase64 && badBase64->is<PropertyDictionary>());
  // The date tag needs a number, so text under it also leaves an ordinary dictionary.
  const auto dateText = fromTaggedJson(json::parse(R"({"$date":"yesterday"})"));
  ASSERT_TRUE(dateText && dateText->is<PropertyDictionary>());
  // null is no property-list value; inside containers it is dropped.
  EXPECT_FALSE(fromTaggedJson(Json(nullptr)));
  EXPECT_EQ(fromTaggedJson(json::parse(R"([1,null,2])")), PropertyValue(PropertyArray{1, 2}));
  // A date far out of range is clamped, never undefined.
  EXPECT_TRUE(fromTaggedJson(json::parse(R"({"$date":1e300})")));
}

// Readings convert between numbers and from a number to a bool, but not between numbers and text.
// 2.9 is cut to 2, not rounded, and a real beyond the integer range gives nothing.
TEST(PropertyValue, TypedReadings) {
  EXPECT_EQ(PropertyValue(1).asBool(), true);
  EXPECT_EQ(PropertyValue(2.9).asInteger(), 2);
  EXPECT_EQ(PropertyValue("x").asDouble(), std::nullopt);
  EXPECT_EQ(PropertyValue(std::int64_t{5}).asString(), std::nullopt);
  EXPECT_EQ(PropertyValue(1e300).asInteger(), std::nullopt);
}

}  // namespace
}  // namespace tarnivox
