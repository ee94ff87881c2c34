/*
 * Checks the settings that decide which displays may start the studio, and how those settings
 * survive JSON. A trigger pairs a display identity with optional mode conditions. Decoding is
 * lenient about absent keys and unreadable triggers, but strict about values of the wrong type.
 */
#include "Entities/Studio/StudioAutoStart.hpp"

#include <gtest/gtest.h>

#include "StudioTestSupport.hpp"

namespace tarnivox {
namespace {

// Point and pixel sizes are kept equal, so these modes have no scaling.
DisplayMode mode(std::int64_t pixelWidth, std::int64_t pixelHeight) {
  DisplayMode m;
  m.pixelWidth = pixelWidth;
  m.pixelHeight = pixelHeight;
  m.width = pixelWidth;
  m.height = pixelHeight;
  return m;
}

using studio_test::kWide;

TEST(StudioAutoStartTrigger, ModeTests) {
  // An empty condition list accepts any mode, even an unknown one. Since no condition did the
  // accepting, matching() has nothing to return.
  const StudioAutoStart::Trigger any(kWide, {});
  EXPECT_TRUE(any.accepts(mode(1920, 1080)));
  EXPECT_TRUE(any.accepts(std::nullopt));
  EXPECT_FALSE(any.matching(mode(1920, 1080)));

  // One satisfied condition is enough. 3440x1440 has ratio 2.39, above 21:9 (2.33), while
  // 1920x1080 has only 1.78. 5120x1440 meets both conditions, and matching() returns the one
  // listed first.
  const StudioAutoStart::Trigger wide(kWide, {ModeCondition::resolution(5120, 1440), ModeCondition::aspectAtLeast(21, 9)});
  EXPECT_FALSE(wide.accepts(std::nullopt));
  EXPECT_FALSE(wide.accepts(mode(1920, 1080)));
  EXPECT_TRUE(wide.accepts(mode(3440, 1440)));
  EXPECT_EQ(wide.matching(mode(5120, 1440)), ModeCondition::resolution(5120, 1440));
  EXPECT_EQ(wide.matching(mode(3440, 1440)), ModeCondition::aspectAtLeast(21, 9));
}

TEST(StudioAutoStart, TriggerForAnIdentity) {
  StudioAutoStart settings;
  settings.triggers = {StudioAutoStart::Trigger({"1-2-3", "Other", false}, {}),
                       StudioAutoStart::Trigger(kWide, {ModeCondition::aspectAtLeast(21, 9)})};
  EXPECT_EQ(settings.trigger(kWide), settings.triggers[1]);
  EXPECT_FALSE(settings.trigger({"9-9-9", "Unknown", true}));
}

TEST(StudioAutoStart, DefaultsAndEmptyObject) {
  const StudioAutoStart defaults;
  EXPECT_FALSE(defaults.isEnabled);
  EXPECT_TRUE(defaults.triggers.empty());
  EXPECT_TRUE(defaults.atLaunch);
  EXPECT_FALSE(defaults.layout);
  // Absent keys decode to the same values as a default-constructed object, so adding a key with a
  // default keeps older records loadable.
  EXPECT_EQ(StudioAutoStart::fromJson(Json::object()), defaults);
}

TEST(StudioAutoStart, OlderSingleModeRecordsLoadAndWriteBoth) {
  // The stored record has a single "mode" object instead of the "modes" array. Loading turns it
  // into a one-element list, and writing emits both keys so that readers of either form find the
  // condition.
  const Json stored = json::parse(
      R"({"hardwareKey": "7789-30000-1", "name": "Wide", "isBuiltIn": false,
          "mode": {"resolution": {"width": 5120, "height": 1440}}})");
  const auto trigger = StudioAutoStart::Trigger::fromJson(stored);
  EXPECT_EQ(trigger.display, kWide);
  EXPECT_EQ(trigger.modes, std::vector{ModeCondition::resolution(5120, 1440)});
  const Json written = trigger.toJson();
  EXPECT_EQ(written["modes"], json::parse(R"([{"resolution": {"width": 5120, "height": 1440}}])"));
  EXPECT_EQ(written["mode"], json::parse(R"({"resolution": {"width": 5120, "height": 1440}})"));
  EXPECT_EQ(written["hardwareKey"], "7789-30000-1");

  // With no conditions both keys are left out, rather than written as an empty array or null.
  const Json noConditions = StudioAutoStart::Trigger(kWide, {}).toJson();
  EXPECT_FALSE(noConditions.contains("modes"));
  EXPECT_FALSE(noConditions.contains("mode"));
}

TEST(StudioAutoStart, RoundTrip) {
  StudioAutoStart settings;
  // Every field set here differs from its default, so a field lost in writing or reading makes the
  // final comparison fail.
  settings.isEnabled = true;
  settings.atLaunch = false;
  settings.layout = StudioLayout::grid;
  settings.triggers = {StudioAutoStart::Trigger(kWide, {ModeCondition::aspectAtLeast(32, 9), ModeCondition::resolution(3840, 1080)})};
  const Json j = settings.toJson();
  EXPECT_EQ(j["layout"], "grid");
  EXPECT_EQ(StudioAutoStart::fromJson(json::parse(j.dump())), settings);
  EXPECT_FALSE(StudioAutoStart().toJson().contains("layout"));
}

TEST(StudioAutoStart, BadValuesFailTheRecord) {
  // In turn: a layout name in the wrong case, a number for a boolean, an object for the trigger
  // array, and an array as the root. Each one rejects the whole record.
  for (const char* text : {R"({"layout": "Grid"})", R"({"isEnabled": 1})", R"({"triggers": {}})", R"([])"})
    EXPECT_THROW(StudioAutoStart::fromJson(json::parse(text)), DecodingError) << text;
}

TEST(StudioAutoStart, UnreadableTriggerIsSkippedAndTheOthersStay) {
  // The first entry lacks hardwareKey. Only that entry is dropped, unlike a "triggers" value that
  // is not an array, which fails everything.
  const Json stored = json::parse(R"({"isEnabled": true, "triggers": [
      {"name": "no key", "isBuiltIn": false},
      {"hardwareKey": "7789-30000-1", "name": "Wide", "isBuiltIn": false}]})");
  const auto settings = StudioAutoStart::fromJson(stored);
  EXPECT_TRUE(settings.isEnabled);
  ASSERT_EQ(settings.triggers.size(), 1u);
  EXPECT_EQ(settings.triggers[0].display, kWide);
}

}  // namespace
}  // namespace tarnivox
