/*
 * Checks a pair of optional color profile choices, one for HDR and one for SDR, kept with the last
 * HDR state seen. transition compares the new state with the remembered one, stores it, and
 * returns the choice for that state if it changed. The JSON tests cover both ways of reading:
 * fromJson throws on a bad record, while decodeEach drops that record from a map and keeps the
 * rest.
 */
#include <gtest/gtest.h>

#include "Entities/ColorAdjust/HDRProfiles.hpp"

namespace tarnivox {
namespace {

const ProfileChoice studio = ProfileChoice::custom(*FileURL::fromPath("/Library/ColorSync/Profiles/Studio HDR.icc"));

TEST(HDRProfiles, ChoiceIsDueOncePerChangeOfState) {
  // No state is known yet, so the first call counts as a change and hands out the HDR choice; the
  // second call with the same state returns nothing, which keeps a profile from being applied
  // again.
  HDRProfiles pair{studio, std::nullopt, std::nullopt};
  EXPECT_EQ(pair.transition(true), studio);
  EXPECT_EQ(pair.wasHDR, true);
  EXPECT_EQ(pair.transition(true), std::nullopt);

  HDRProfiles onlySDR{std::nullopt, ProfileChoice::factory(), false};
  // There is no HDR choice to return, but the new state must still be stored. Otherwise the
  // following switch back to false would look like no change and the SDR choice would never come
  // due.
  EXPECT_EQ(onlySDR.transition(true), std::nullopt);
  EXPECT_EQ(onlySDR.wasHDR, true);
  EXPECT_EQ(onlySDR.transition(false), ProfileChoice::factory());
  EXPECT_EQ(onlySDR.wasHDR, false);
  EXPECT_EQ(onlySDR.transition(false), std::nullopt);
}

TEST(HDRProfiles, EmptinessAndEquality) {
  // A remembered state alone does not make the pair worth keeping: only the two choices count for
  // isEmpty, although equality compares the state as well.
  EXPECT_TRUE((HDRProfiles{std::nullopt, std::nullopt, true}.isEmpty()));
  EXPECT_FALSE((HDRProfiles{std::nullopt, ProfileChoice::factory(), std::nullopt}.isEmpty()));
  EXPECT_NE((HDRProfiles{studio, std::nullopt, true}), (HDRProfiles{studio, std::nullopt, false}));
  EXPECT_NE(ProfileChoice::factory(), studio);
  EXPECT_EQ(studio.url()->path(), "/Library/ColorSync/Profiles/Studio HDR.icc");
  EXPECT_EQ(ProfileChoice::factory().url(), std::nullopt);
  EXPECT_EQ((HDRProfiles{studio, ProfileChoice::factory(), std::nullopt}.profile(false)), ProfileChoice::factory());
}

TEST(HDRProfiles, StoredForm) {
  // Fields without a value are left out instead of written as null. The exact text matters here,
  // as stored data has this shape.
  EXPECT_EQ((HDRProfiles{std::nullopt, ProfileChoice::factory(), std::nullopt}.toJson().dump()), R"({"sdr":{"factory":{}}})");
  EXPECT_EQ(HDRProfiles().toJson().dump(), "{}");
  EXPECT_EQ((HDRProfiles{studio, std::nullopt, true}.toJson().dump()),
            R"({"hdr":{"custom":{"_0":"file:///Library/ColorSync/Profiles/Studio%20HDR.icc"}},"wasHDR":true})");

  const HDRProfiles full{studio, ProfileChoice::factory(), false};
  EXPECT_EQ(HDRProfiles::fromJson(json::parse(full.toJson().dump())), full);
}

TEST(HDRProfiles, Reading) {
  EXPECT_EQ(HDRProfiles::fromJson(json::parse("{}")), HDRProfiles());
  EXPECT_EQ(HDRProfiles::fromJson(json::parse(R"({"hdr":null,"sdr":{"factory":{}},"other":1})")),
            (HDRProfiles{std::nullopt, ProfileChoice::factory(), std::nullopt}));
  // The host localhost means the local file, and %2B is decoded to "+", so the result equals a URL
  // built from the plain path.
  EXPECT_EQ(HDRProfiles::fromJson(json::parse(R"({"hdr":{"custom":{"_0":"file://localhost/P/a%2Bb.icc"}}})")).hdr,
            ProfileChoice::custom(*FileURL::fromPath("/P/a+b.icc")));
  for (const char* bad : {R"({"wasHDR":"yes"})", R"({"hdr":{}})", R"({"sdr":{"factory":true}})",
                          R"({"hdr":{"custom":{}}})", R"({"hdr":{"custom":{"_0":"not a url"}}})",
                          R"({"hdr":{"custom":{"_0":"https://example.invalid/a.icc"}}})", "[]"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(HDRProfiles::fromJson(json::parse(bad)), DecodingError);
  }
}

TEST(HDRProfiles, StoredMapIsReadRecordByRecord) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> keys;  // the records read
  };
  // One bad record must not cost the user the others, so "b" survives in the cases where "a"
  // fails. An array yields an empty map even if its element would read as a record.
  const std::vector<Case> cases{
      {"all readable", R"({"a":{"hdr":{"factory":{}}},"b":{}})", {"a", "b"}},
      {"a remote URL", R"({"a":{"hdr":{"custom":{"_0":"https://example.com/x.icc"}}},"b":{"sdr":{"factory":{}}}})", {"b"}},
      {"a relative URL", R"({"a":{"hdr":{"custom":{"_0":"x.icc"}}},"b":{}})", {"b"}},
      {"a remote host", R"({"a":{"hdr":{"custom":{"_0":"file://server/x.icc"}}},"b":{}})", {"b"}},
      {"an escaped NUL", R"({"a":{"hdr":{"custom":{"_0":"file:///x%00.icc"}}},"b":{}})", {"b"}},
      {"a state of the wrong type", R"({"a":{"wasHDR":1},"b":{}})", {"b"}},
      {"two cases in one choice", R"({"a":{"hdr":{"factory":{},"custom":{"_0":"file:///x.icc"}}},"b":{}})", {"b"}},
      {"a record that is no object", R"({"a":[],"b":{}})", {"b"}},
      {"no object", R"([{"hdr":{"factory":{}}}])", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> keys;
    for (const auto& [key, record] : HDRProfiles::decodeEach(json::parse(c.text))) keys.push_back(key);
    EXPECT_EQ(keys, c.keys);
  }
  EXPECT_EQ(HDRProfiles::decodeEach(json::parse(R"({"k":{"sdr":{"factory":{}},"wasHDR":false}})")).at("k"),
            (HDRProfiles{std::nullopt, ProfileChoice::factory(), false}));
}

TEST(ProfileChoice, NeedsExactlyOneCaseKey) {
  for (const char* bad : {R"({"factory":{},"custom":{"_0":"file:///a.icc"}})", R"({})", R"({"other":{}})"}) {
    SCOPED_TRACE(bad);
    try {
      ProfileChoice::fromJson(json::parse(bad));
      // Reached only if fromJson did not throw; without it the test would pass silently.
      ADD_FAILURE() << "read without error";
    } catch (const DecodingError& error) {
      EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
    }
  }
  // Only known case keys are counted, so "other" does not make two, and the contents of "factory"
  // are not looked at.
  EXPECT_EQ(ProfileChoice::fromJson(json::parse(R"({"factory":{"ignored":1},"other":2})")), ProfileChoice::factory());
  EXPECT_EQ(ProfileChoice::factory().toJson().dump(), R"({"factory":{}})");
}

}  // namespace
}  // namespace tarnivox
