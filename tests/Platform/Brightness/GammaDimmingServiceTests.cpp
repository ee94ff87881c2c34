/*
 * Runs the software dimming service against simulated gamma tables, overlay windows and stored
 * defaults. A level from 0 to 1 becomes the factor 0.1 + 0.9 times the level, which is multiplied
 * with the deep dim factor into the display's own table, and blackout overrides both. Where no
 * table can be written, a level alone falls back to an overlay. Levels are stored under the
 * hardware key and come back through reapply, whereas restore takes away what is shown and keeps
 * what is stored. When no display needs a table any longer, all go back to the system together.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "BrightnessTestDesk.hpp"
#include "Entities/Brightness/BrightnessError.hpp"
#include "Entities/Common/LogStore.hpp"
#include "System/WindowServer/ScreenSource.hpp"

namespace tarnivox {
namespace {

using ::testing::FloatNear;
using ::testing::Pointwise;

class GammaDimming : public ::testing::Test, protected testing::GammaStack {
 protected:
  GammaDimmingService& service = GammaStack::gamma;

  std::optional<PropertyValue> stored() const { return defaults.value("softwareBrightness"); }
  std::size_t writes(DisplayID display) const {
    const auto journal = desk.journal();
    // The trailing space keeps display 1 from matching the lines of display 12. A refused write
    // has its line too, so this counts attempts.
    const std::string line = "gamma table " + std::to_string(display) + " ";
    return static_cast<std::size_t>(std::count_if(journal.begin(), journal.end(),
                                                  [&](const std::string& l) { return l.rfind(line, 0) == 0; }));
  }
  ChannelTables inEffect(DisplayID display) const { return *tables.tablesInEffect(display); }
};

TEST_F(GammaDimming, HalfLevelScalesTheDisplaysOwnTableAndIsRememberedByHardwareKey) {
  service.setBrightness(Brightness(0.5f), 2);
  const auto written = inEffect(2);
  // Level 0.5 gives 0.1 + 0.9 times 0.5 = 0.55, so red's 0, 0.5, 1 becomes 0, 0.275, 0.55, and
  // blue keeps a raised start at 0.1 times 0.55 = 0.055.
  EXPECT_THAT(written.red, Pointwise(FloatNear(1e-6f), std::vector<float>{0, 0.275f, 0.55f}));
  EXPECT_THAT(written.green, Pointwise(FloatNear(1e-6f), std::vector<float>{0, 0.22f, 0.44f}));
  EXPECT_THAT(written.blue, Pointwise(FloatNear(1e-6f), std::vector<float>{0.055f, 0.275f, 0.495f}));
  // The key is vendor, model and serial; the level itself is stored, not the factor 0.55.
  EXPECT_EQ(stored(), PropertyValue(PropertyDictionary{{"4268-41251-7", 0.5}}));
  EXPECT_EQ(service.brightness(2), Brightness(0.5f));

  // Full level removes the key instead of storing 1, and as display 2 was the last one with a
  // written table, the system's tables are restored.
  service.setBrightness(Brightness(1), 2);
  EXPECT_EQ(stored(), PropertyValue(PropertyDictionary{}));
  EXPECT_FALSE(tables.hasWrittenTables(2));
  EXPECT_EQ(inEffect(2).red, (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(desk.journal().back(), "restore ColorSync settings");
  EXPECT_EQ(service.brightness(2), Brightness(1));
}

TEST_F(GammaDimming, LevelOneWithoutALevelOnlyForgetsTheKey) {
  defaults.setValue("softwareBrightness", PropertyDictionary{{"4268-41251-7", 0.3}, {"other", 0.4}});
  // The stored 0.3 was never loaded by a reapply, so the service holds no level for display 2 and
  // has nothing to undo on screen.
  service.setBrightness(Brightness(1), 2);
  EXPECT_EQ(stored(), PropertyValue(PropertyDictionary{{"other", 0.4}}));
  EXPECT_TRUE(desk.journal().empty());  // no restore, no table
}

TEST_F(GammaDimming, DisplaysWithoutTablesOrRefusingThemShowTheirLevelAsAnOverlay) {
  for (const DisplayID display : {3u, 4u, 5u}) {
    service.setBrightness(Brightness(0.2f), display);  // never throws
    const auto* overlay = service.overlays().window(display);
    ASSERT_NE(overlay, nullptr) << display;
    // The factor is 0.1 + 0.9 times 0.2 = 0.28, and the black window covers the rest, 0.72.
    EXPECT_NEAR(overlay->alphaValue(), 0.72, 1e-6) << display;
    EXPECT_EQ(service.brightness(display), Brightness(0.2f));
    EXPECT_FALSE(tables.hasWrittenTables(display));
    EXPECT_FALSE(service.canAdjustColor(display)) << display;
  }
  EXPECT_EQ(writes(4), 0u);
  EXPECT_EQ(writes(5), 0u);
  EXPECT_EQ(writes(3), 1u);  // tried once, refused, remembered as gammaless
}

// Where no screen stands for a display (no X server to show windows on), a display that takes no
// table cannot be dimmed at all: the level is refused, neither kept nor remembered.
TEST_F(GammaDimming, ADisplayWithNeitherATableNorAScreenRefusesALevel) {
  struct NoScreens : ScreenSource {
    std::vector<Screen> screens() const override { return {}; }
  };
  windows.setScreenSource(std::make_shared<NoScreens>());
  for (const DisplayID display : {3u, 4u, 5u}) {
    try {
      service.setBrightness(Brightness(0.2f), display);
      ADD_FAILURE() << display << " took a level nothing shows";
    } catch (const BrightnessError& error) {
      EXPECT_EQ(error.errorCase(), BrightnessErrorCase::unsupported) << display;
    }
    // The refusal has to leave no trace: no window, a level that reads back as 1, and nothing
    // stored for a later reapply to load.
    EXPECT_EQ(service.overlays().window(display), nullptr) << display;
    EXPECT_EQ(service.brightness(display), Brightness(1)) << display;
  }
  EXPECT_FALSE(stored());
  // A display that takes tables is dimmed as ever.
  service.setBrightness(Brightness(0.5f), 2);
  EXPECT_EQ(service.brightness(2), Brightness(0.5f));
  windows.setScreenSource(nullptr);
}

TEST_F(GammaDimming, RefusedTableIsTriedAgainAfterReapplying) {
  ScopedLogCapture log;
  EXPECT_TRUE(service.canAdjustColor(3));
  service.setBrightness(Brightness(0.2f), 3);
  EXPECT_FALSE(service.canAdjustColor(3));
  EXPECT_EQ(log.messages("Brightness"),
            std::vector<std::string>{"Display 3 refused a gamma table, overlay instead: BrightnessError.failed(1000)"});
  tables.setRefusesTables(3, false);
  // Reapplying forgets the earlier refusal and writes again; once the table is accepted the
  // overlay must go, or the screen would be dimmed twice.
  service.reapply({3});
  EXPECT_TRUE(service.canAdjustColor(3));
  EXPECT_TRUE(tables.hasWrittenTables(3));
  EXPECT_EQ(service.overlays().window(3), nullptr);
}

TEST_F(GammaDimming, BlackoutWinsOverEveryMultiplierAndDeepDimMultipliesTheLevel) {
  service.setBrightness(Brightness(0), 2);
  service.setDeepDim(Brightness(1), 2);
  // Level 0 leaves the factor 0.1 and full deep dim 0.03, so red's end is 0.1 times 0.03 = 0.003
  // and its middle half of that.
  EXPECT_THAT(inEffect(2).red, Pointwise(FloatNear(1e-7f), std::vector<float>{0, 0.0015f, 0.003f}));
  // Zeroes even blue, whose own table starts at 0.1; level and depth are kept meanwhile and return
  // when the blackout ends.
  service.setBlackedOut(true, 2);
  EXPECT_EQ(inEffect(2).red, (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(inEffect(2).blue, (std::vector<float>{0, 0, 0}));
  service.setBlackedOut(false, 2);
  EXPECT_THAT(inEffect(2).red, Pointwise(FloatNear(1e-7f), std::vector<float>{0, 0.0015f, 0.003f}));
}

TEST_F(GammaDimming, SameLiftTwiceWritesOnceAndEndingNoLiftDoesNothing) {
  service.setLift(1.5, 2);
  service.setLift(1.5, 2);
  EXPECT_EQ(writes(2), 1u);
  desk.clearJournal();
  // A lift of 1 means none, and NaN is taken the same way; display 1 has no lift to end, so not
  // even a restore may happen.
  service.setLift(1, 1);
  service.setLift(std::nan(""), 1);
  EXPECT_TRUE(desk.journal().empty());
  service.setLift(1, 2);  // the last owner goes: every table back to the system
  EXPECT_EQ(desk.journal(), std::vector<std::string>{"restore ColorSync settings"});
  EXPECT_FALSE(tables.hasWrittenTables(2));
}

TEST_F(GammaDimming, NearlyNeutralColourIsDroppedAndBecomingNeutralRestores) {
  service.setColorAdjustments({{2, ColorAdjustment{6500.5, 1.0005, 1, false}}});
  EXPECT_TRUE(desk.journal().empty());
  service.setColorAdjustments({{2, ColorAdjustment{6500, 1, 1, true}}});
  EXPECT_EQ(inEffect(2).red, (std::vector<float>{1, 0.5f, 0}));  // inverted
  service.setColorAdjustments({{2, ColorAdjustment{}}});
  EXPECT_EQ(desk.journal().back(), "restore ColorSync settings");
  EXPECT_FALSE(tables.hasWrittenTables(2));
}

TEST_F(GammaDimming, ColourThatATableRefusesIsLoggedAndTheDisplayLeftAlone) {
  ScopedLogCapture log;
  service.setColorAdjustments({{3, ColorAdjustment{6500, 1, 1, true}}, {4, ColorAdjustment{6500, 1, 1, true}}});
  const auto messages = log.messages("Brightness");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "Color adjustment failed for display 3: BrightnessError.failed(1000)");
  EXPECT_FALSE(service.canAdjustColor(3));
  EXPECT_EQ(service.overlays().window(3), nullptr);  // colour is never shown by an overlay
}

TEST_F(GammaDimming, ReapplyLoadsTheRememberedLevelsOfTheGivenDisplaysOnly) {
  defaults.setValue("softwareBrightness", PropertyDictionary{{"4268-41251-7", 0.5}, {"1552-41010-0", 0.3}});
  service.reapply({2});
  EXPECT_EQ(service.brightness(2), Brightness(0.5f));
  EXPECT_EQ(service.brightness(1), Brightness(1));
  EXPECT_TRUE(tables.hasWrittenTables(2));
  EXPECT_FALSE(tables.hasWrittenTables(1));
}

TEST_F(GammaDimming, StoredLevelsThatAreNotADictionaryOfNumbersAreIgnored) {
  // One bad entry spoils the whole dictionary: in the last case display 2's valid 0.5 is ignored
  // because of the text under x. A boolean does not pass as a number.
  const std::vector<PropertyValue> bad = {PropertyValue(0.5), PropertyValue(PropertyDictionary{{"4268-41251-7", true}}),
                                          PropertyValue(PropertyDictionary{{"4268-41251-7", 0.5}, {"x", "text"}})};
  for (const auto& value : bad) {
    defaults.setValue("softwareBrightness", value);
    service.reapply({2});
    EXPECT_EQ(service.brightness(2), Brightness(1));
  }
  // Too large for a float, where the conversion would be undefined, so limiting the level to 0 has
  // to come before narrowing it.
  defaults.setValue("softwareBrightness", PropertyDictionary{{"4268-41251-7", -1e300}});
  service.reapply({2});
  EXPECT_EQ(service.brightness(2), Brightness(0));
  defaults.setValue("softwareBrightness", PropertyDictionary{{"4268-41251-7", std::int64_t{0}}});
  service.reapply({2});
  EXPECT_EQ(service.brightness(2), Brightness(0));  // an integer is a number too
}

// A display that has just gone offline reads "0-0-0" as its hardware key; a display whose key
// really is that must not take over a level set on the one that went.
TEST(GammaDimmingOffline, ALevelSetOnADisplayThatIsNotOnlineIsNotRemembered) {
  std::string text = testing::brightnessDeskText;
  // The last bracket closes the list of displays, so the new one is appended inside it. Without
  // vendor, model and serial its key is 0-0-0.
  text.insert(text.rfind(']'), R"(,
  {"id": 6, "origin": [7432, 0], "screenName": "Keyless", "modes": [{"id": 6, "width": 800, "height": 600}]})");
  testing::GammaStack stack(DeskFile::parse(text, "/tmp"));
  ASSERT_EQ(stack.repository.hardwareKey(6), "0-0-0");
  // Offline, display 2 reads the same key as display 6; a level stored under it would be loaded
  // for display 6 by the reapply below.
  stack.desk.modify([](Desk& live, auto&) { live.display(2)->enabled = false; });
  ASSERT_EQ(stack.repository.hardwareKey(2), "0-0-0");

  stack.gamma.setBrightness(Brightness(0.3f), 2);
  EXPECT_FALSE(stack.defaults.value("softwareBrightness"));
  stack.gamma.reapply({6});
  EXPECT_EQ(stack.gamma.brightness(6), Brightness(1));
  EXPECT_FALSE(stack.tables.hasWrittenTables(6));
}

// An end of a lift or a blackout that comes while the display is away (it takes no tables then)
// still ends it: the display comes back with its own table.
TEST(GammaDimmingOffline, AnEndWhileTheDisplayIsAwayHoldsWhenItComesBack) {
  struct Case {
    const char* what;
    std::function<void(GammaDimmingService&, bool on)> set;
  };
  const std::vector<Case> cases = {
      {"lift", [](GammaDimmingService& gamma, bool on) { gamma.setLift(on ? 1.5 : 1, 2); }},
      {"blackout", [](GammaDimmingService& gamma, bool on) { gamma.setBlackedOut(on, 2); }},
  };
  for (const auto& [what, set] : cases) {
    SCOPED_TRACE(what);
    testing::GammaStack stack;
    const auto base = stack.tables.tablesInEffect(2);
    set(stack.gamma, true);
    // Guards the end of the test: if switching on had changed nothing, getting the base table back
    // would prove nothing.
    ASSERT_NE(stack.tables.tablesInEffect(2), base);
    stack.desk.modify([](Desk& live, auto&) { live.display(2)->enabled = false; });
    set(stack.gamma, false);
    stack.desk.modify([](Desk& live, auto&) { live.display(2)->enabled = true; });
    // The empty list loads no levels, but tables are still restored and rewritten for displays
    // that need one; display 2 must no longer be among them.
    stack.gamma.reapply({});
    EXPECT_EQ(stack.tables.tablesInEffect(2), base);
    EXPECT_FALSE(stack.tables.hasWrittenTables(2));
  }
}

TEST_F(GammaDimming, DeepDimFollowsTheHardwareKeyAcrossDisplayIds) {
  service.setDeepDim(Brightness(0.5f), 2);
  desk.modify([](Desk& live, auto&) { live.display(2)->id = 12; });
  service.reapply({});  // restores all and writes again the online displays with a depth
  // Depth 0.5 gives 1 - 0.97 times 0.5 = 0.515, halved to 0.2575 in the middle of the table.
  EXPECT_THAT(inEffect(12).red, Pointwise(FloatNear(1e-6f), std::vector<float>{0, 0.2575f, 0.515f}));
}

TEST_F(GammaDimming, RestoreGivesEveryTableBackAndKeepsTheRememberedLevels) {
  service.setBrightness(Brightness(0.5f), 2);
  service.setBrightness(Brightness(0.2f), 4);
  service.setLift(1.3, 1);
  service.restore();
  EXPECT_FALSE(tables.hasWrittenTables(1));
  EXPECT_FALSE(tables.hasWrittenTables(2));
  EXPECT_EQ(service.overlays().window(4), nullptr);
  // Levels are stored as floats widened to double, so 0.2f is compared in that form; 0.2 written
  // as a double is another value. The lift has no entry here.
  EXPECT_EQ(stored(), PropertyValue(PropertyDictionary{{"4268-41251-7", 0.5}, {"45917-22099-9", static_cast<double>(0.2f)}}));
}

TEST_F(GammaDimming, OnlyLevelsAreEverShownByOverlays) {
  // Neither display takes a table, so depth, lift and blackout have nowhere to show, and not one
  // write is tried.
  for (const DisplayID display : {4u, 5u}) {
    service.setDeepDim(Brightness(1), display);
    service.setLift(2, display);
    service.setBlackedOut(true, display);
    EXPECT_EQ(service.overlays().window(display), nullptr);
  }
  EXPECT_TRUE(desk.journal().empty());
}

}  // namespace
}  // namespace tarnivox
