/*
 * Checks the optional settings of one display and the Preset that maps display keys to them. The
 * tests turn on one distinction: an absent field is not the same as a field set to false or 0.
 * values() and overlaid() combine two settings field by field, and chained together they refresh
 * stored settings from a display's current ones. The JSON tests hold the written form to the same
 * distinction, and Preset adds an id, a name and the map of displays around it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Entities/Preset/DisplaySettings.hpp"
#include "Entities/Preset/Preset.hpp"

namespace tarnivox {
namespace {

// Several fields hold false or 0, so code that tests a field for truth instead of presence would
// lose them and fail the comparisons below.
DisplaySettings full() {
  DisplaySettings s;
  s.mode = SavedMode(1512, 982, 3024, 1964, 120);
  s.brightness = 0.4f;
  s.hiDPI = false;
  s.xdrBoost = 0;
  s.blackout = false;
  s.referenceMode = 0;
  s.studio = true;
  return s;
}

TEST(DisplaySettings, EmptinessCountsFalseAndZeroAsSettings) {
  EXPECT_TRUE(DisplaySettings().isEmpty());
  DisplaySettings onlyBlackout;
  onlyBlackout.blackout = false;
  EXPECT_FALSE(onlyBlackout.isEmpty());
}

// A field survives only when both sides set it, and its value then comes from the argument:
// brightness 0.9 becomes 0.4, while mode is dropped because the receiver has none.
TEST(DisplaySettings, ValuesTakeOnlyTheFieldsThisValueSets) {
  DisplaySettings mine;
  mine.brightness = 0.9f;
  mine.blackout = true;
  DisplaySettings other;
  other.brightness = 0.4f;
  other.mode = SavedMode(1920, 1080, 1920, 1080, 60);
  DisplaySettings expected;
  expected.brightness = 0.4f;  // blackout: other has none, so absent
  EXPECT_EQ(mine.values(other), expected);
  EXPECT_EQ(DisplaySettings().values(full()), DisplaySettings());
  EXPECT_EQ(full().values(DisplaySettings()), DisplaySettings());
}

// The receiver's own fields win, so brightness stays 0.9 although full() has 0.4, and studio comes
// from full().
TEST(DisplaySettings, OverlaidFillsOnlyTheGaps) {
  DisplaySettings mine;
  mine.brightness = 0.9f;
  EXPECT_EQ(full().overlaid(DisplaySettings()), full());
  EXPECT_EQ(DisplaySettings().overlaid(full()), full());
  const auto merged = mine.overlaid(full());
  EXPECT_EQ(merged.brightness, 0.9f);
  EXPECT_EQ(merged.studio, true);
}

TEST(DisplaySettings, RefreshKeepsStoredValuesTheDisplayCannotReport) {
  DisplaySettings stored;
  stored.brightness = 0.3f;
  stored.xdrBoost = 2;
  DisplaySettings current;
  current.brightness = 0.7f;  // no XDR capability: no xdrBoost
  current.hiDPI = true;
  DisplaySettings expected;
  expected.brightness = 0.7f;
  expected.xdrBoost = 2;
  // values() gives only brightness 0.7, since stored has no hiDPI to update. overlaid(stored) then
  // puts back xdrBoost 2, which the display did not report.
  EXPECT_EQ(stored.values(current).overlaid(stored), expected);
}

TEST(DisplaySettings, JsonRoundTripKeepsFalseAndZeroAndLeavesAbsentOut) {
  const Json written = full().toJson();
  EXPECT_EQ(written.size(), 7u);
  EXPECT_EQ(DisplaySettings::fromJson(json::parse(written.dump())), full());
  EXPECT_EQ(DisplaySettings().toJson(), Json::object());
  EXPECT_EQ(DisplaySettings::fromJson(Json::object()), DisplaySettings());
}

TEST(DisplaySettings, LevelsAreWrittenShortest) {
  DisplaySettings s;
  s.brightness = 0.4f;
  // Widened to double, 0.4f is about 0.4000000059604645, so the writer must shorten the number as
  // a float to get 0.4.
  EXPECT_EQ(s.toJson().dump(), R"({"brightness":0.4})");
}

TEST(DisplaySettings, LevelsThatJsonCannotHoldAreLeftOut) {
  DisplaySettings s;
  // JSON has no NaN or infinity. The key has to disappear altogether, without taking the valid
  // blackout field with it.
  s.brightness = std::numeric_limits<float>::quiet_NaN();
  s.xdrBoost = std::numeric_limits<float>::infinity();
  s.blackout = true;
  EXPECT_EQ(s.toJson().dump(), R"({"blackout":true})");
}

TEST(DisplaySettings, Reading) {
  EXPECT_EQ(DisplaySettings::fromJson(json::parse(R"({"brightness":null,"unknown":3})")), DisplaySettings());
  // 1e300 is valid JSON and fits a double, but it is beyond the range of a float, so it counts as
  // a decoding error like a wrong type.
  for (const char* bad : {R"({"brightness":"0.5"})", R"({"referenceMode":1.5})", R"({"hiDPI":1})",
                          R"({"mode":{"width":1}})", R"({"xdrBoost":1e300})", "[]"})
    EXPECT_THROW(DisplaySettings::fromJson(json::parse(bad)), DecodingError) << bad;
}

TEST(DisplaySettings, EqualityComparesRefreshRatesExactly) {
  DisplaySettings a, b;
  a.mode = SavedMode(1920, 1080, 1920, 1080, 60);
  b.mode = SavedMode(1920, 1080, 1920, 1080, 59.94);
  EXPECT_NE(a, b);
  b.mode = a.mode;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<DisplaySettings>{}(a), std::hash<DisplaySettings>{}(b));
}

TEST(Preset, JsonRoundTrip) {
  const Preset preset{*Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "Вечер",
                      {{"1552-41234-5678", full()}, {"610-44-0", DisplaySettings()}}};
  const Json written = preset.toJson();
  EXPECT_EQ(written["id"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(Preset::fromJson(json::parse(written.dump())), preset);

  // With no displays the key is still written as an empty object, because reading a preset without
  // "displays" fails.
  const Preset empty{Uuid::random(), "", {}};
  EXPECT_EQ(empty.toJson()["displays"], Json::object());
  EXPECT_EQ(Preset::fromJson(empty.toJson()), empty);
}

TEST(Preset, ReadingRequiresEveryKeyAndGoodDisplays) {
  // Each text has a single fault: no displays, no name, a malformed id, displays as an array, and
  // a wrong type inside one display's settings, which fails the whole preset.
  const char* bad[] = {
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A"})",
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","displays":{}})",
      R"({"id":"not a uuid","name":"A","displays":{}})",
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A","displays":[]})",
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A","displays":{"1-2-3":{"studio":"yes"}}})",
  };
  for (const char* text : bad) EXPECT_THROW(Preset::fromJson(json::parse(text)), DecodingError) << text;
}

TEST(Preset, SameNameDifferentIdsAreDifferent) {
  EXPECT_NE((Preset{Uuid::random(), "A", {}}), (Preset{Uuid::random(), "A", {}}));
}

}  // namespace
}  // namespace tarnivox
