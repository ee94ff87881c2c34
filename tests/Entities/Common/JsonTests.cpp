/*
 * Checks the strict reading and the writing of JSON values, and the text form of Uuid. Sample
 * stands for a persisted record and takes the path of one: its members go through the required and
 * optional helpers, and lists of it through decodeEach. A value of the wrong kind raises
 * DecodingError, except in decodeEach, which leaves out the bad element and counts it.
 */
#include <gtest/gtest.h>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/Uuid.hpp"

namespace tarnivox {
namespace {

// A small record in the persisted form: one required, one optional member.
struct Sample {
  std::string name;
  std::optional<int> count;

  Json toJson() const {
    Json out{{"name", name}};
    // Adds the member only when it holds a value, so an empty count leaves no "count":null behind.
    json::putOptional(out, "count", count);
    return out;
  }
  static Sample fromJson(const Json& value) {
    // Refuses anything but an object, such as [], before its members are looked up.
    json::requireObject(value, "Sample");
    return {json::required<std::string>(value, "name"), json::optional<int>(value, "count")};
  }
  friend bool operator==(const Sample&, const Sample&) = default;
};

TEST(Json, OptionalMembersAbsentOrNullReadAsNothingAndAreLeftOutWhenWritten) {
  EXPECT_EQ(Sample::fromJson(json::parse(R"({"name":"a"})")).count, std::nullopt);
  EXPECT_EQ(Sample::fromJson(json::parse(R"({"name":"a","count":null,"extra":[1]})")).count, std::nullopt);
  EXPECT_EQ((Sample{"a", std::nullopt}.toJson().dump()), R"({"name":"a"})");
  // The members come out in alphabetical order, not in the order in which toJson adds them.
  EXPECT_EQ((Sample{"a", 3}.toJson().dump()), R"({"count":3,"name":"a"})");
}

TEST(Json, WrongTypesAndMissingMembersMakeTheRecordUnreadable) {
  // Nothing is converted on the way: "3" and true are no integers, 1.5 has a fraction, and
  // 99999999999 does not fit an int. For a required member, null is as bad as absence.
  for (const char* text : {R"({})", R"({"name":null})", R"({"name":1})", R"({"name":"a","count":"3"})",
                           R"({"name":"a","count":true})", R"({"name":"a","count":1.5})", R"([])",
                           R"({"name":"a","count":99999999999})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Sample::fromJson(json::parse(text)), DecodingError);
  }
  // A whole number written with a fraction is still an integer.
  EXPECT_EQ(Sample::fromJson(json::parse(R"({"name":"a","count":2.0})")).count, 2);
}

// Numbers must fit the target type: 300 is beyond the int8_t maximum of 127, and -1 has no
// unsigned form. An integer may be read as a double, but not a bool as a number or the reverse.
// The largest 64-bit value must survive exactly, which a detour through double would not allow.
TEST(Json, ScalarDecodingIsStrict) {
  EXPECT_THROW(json::decode<bool>(Json(1)), DecodingError);
  EXPECT_THROW(json::decode<int>(Json(true)), DecodingError);
  EXPECT_THROW(json::decode<std::uint32_t>(Json(-1)), DecodingError);
  EXPECT_THROW(json::decode<std::int8_t>(Json(300)), DecodingError);
  EXPECT_THROW(json::decode<double>(Json("1")), DecodingError);
  EXPECT_THROW(json::decode<int>(Json(1e300)), DecodingError);
  EXPECT_EQ(json::decode<double>(Json(3)), 3.0);
  EXPECT_EQ(json::decode<std::uint64_t>(Json(18446744073709551615ULL)), 18446744073709551615ULL);
}

TEST(Json, EnumerationWithPayloadsNeedsExactlyOneCaseMember) {
  static constexpr std::string_view cases[] = {"exact", "aspect"};
  // Members that are not in the table of cases are ignored, so "unknown" does not count as a
  // second key.
  const Json stored = json::parse(R"({"exact":{"width":1},"unknown":{}})");
  const auto one = json::decodeCase(stored, cases);
  EXPECT_EQ(one.name, "exact");
  EXPECT_EQ(one.payload["width"], 1);

  for (const char* text : {R"({"exact":{},"aspect":{}})", R"({})", R"({"other":{}})"}) {
    SCOPED_TRACE(text);
    // Caught by hand because the message matters too: two known cases, none, and only an unknown
    // one must all give the same text.
    try {
      json::decodeCase(json::parse(text), cases);
      // Reached only when decodeCase did not throw.
      FAIL() << "expected a DecodingError";
    } catch (const DecodingError& error) {
      EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
    }
  }
  EXPECT_EQ(json::encodeCase("exact", {{"width", 1}}).dump(), R"({"exact":{"width":1}})");
}

TEST(Json, LenientListsSkipOnlyTheBadElements) {
  // Receives the number of elements left out: here the record with a numeric name and the bare
  // string, so 2 of 4.
  std::size_t skipped = 0;
  const auto samples = json::decodeEach<Sample>(
      json::parse(R"([{"name":"a"},{"name":2},"junk",{"name":"b","count":1}])"), &skipped);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].name, "a");
  EXPECT_EQ(samples[1], (Sample{"b", 1}));
  EXPECT_EQ(skipped, 2u);
  // A value that is no list at all gives an empty result, not an error.
  EXPECT_TRUE(json::decodeEach<Sample>(Json("not a list")).empty());
}

TEST(Json, StringEnumerationsAndSets) {
  enum class Edge { left, bottom };
  // Pairs each enumerator with its text; the same table serves both directions, and a text that is
  // not in it is an error.
  static constexpr json::StringTable<Edge, 2> table{{{Edge::left, "left"}, {Edge::bottom, "bottom"}}};
  EXPECT_EQ(json::decodeEnum(table, Json("bottom")), Edge::bottom);
  EXPECT_THROW(json::decodeEnum(table, Json("top")), DecodingError);
  EXPECT_EQ(json::enumToString(table, Edge::left), "left");

  // A repeated element merges into the set and is not refused.
  const auto set = json::decode<std::set<std::string>>(json::parse(R"(["b","a","b"])"));
  EXPECT_EQ(set, (std::set<std::string>{"a", "b"}));
}

TEST(Json, MalformedTextIsADecodingError) {
  EXPECT_THROW(json::parse("{\"a\":"), DecodingError);
  EXPECT_THROW(json::parse(""), DecodingError);
  EXPECT_THROW(json::parse("1e400"), DecodingError);  // overflow, found by fuzzing
}

TEST(Uuid, TextIsUpperCaseAndParsingAcceptsEitherCase) {
  const auto uuid = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(uuid);
  EXPECT_EQ(uuid->string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(json::decode<Uuid>(Json("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")), *uuid);
  EXPECT_EQ(json::encode(*uuid), Json("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
  // Missing hyphens, a digit beyond F, one character too many, and an underscore in the place of a
  // hyphen.
  for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
                          "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0", "E621E1F8_C36C-495A-93FC-0C247A3E6E5F"})
    EXPECT_FALSE(Uuid::parse(bad)) << bad;
  EXPECT_THROW(json::decode<Uuid>(Json("nope")), DecodingError);
}

TEST(Uuid, RandomValuesAreVersionFourAndDistinct) {
  const auto a = Uuid::random();
  const auto b = Uuid::random();
  EXPECT_NE(a, b);
  // Index 14 follows eight digits, a hyphen, four digits and another hyphen. It is the first digit
  // of the third group, which holds the version.
  EXPECT_EQ(a.string()[14], '4');
  EXPECT_EQ(Uuid::parse(a.string()), a);
}

}  // namespace
}  // namespace tarnivox
