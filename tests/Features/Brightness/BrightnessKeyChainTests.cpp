/*
 * Checks how one pair of brightness keys runs through three ranges: deep dim below level 0, the
 * ordinary level, and extra brightness above level 1. The chain gets a key press with a list of
 * candidate displays and hands it to the brightness, deep dim or boost model. It returns which
 * display acted and what to show, or nothing if no display took the key. start() has to be called
 * before the first press, and run() then checks a whole sequence of presses against the state of
 * the fakes.
 */
#include "Features/Brightness/BrightnessKeyChain.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/DeepDimModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "BrightnessTestDisplays.hpp"

namespace tarnivox {
namespace {

using testing::FakeBrightnessService;
using testing::FakeDeepDimService;
using testing::FakeDisplayRepository;
using testing::FakeXDRBoostService;

using brightness_test::panel;
constexpr DisplayID dark = 5;  // online, but its level cannot be read
const std::string panelKey = "1552-41006-0";

// One key press and the full state expected after it. The hud is empty when only the ordinary
// level moved, and set for steps of deep dim or extra brightness.
struct Step {
  bool up;
  bool fine;
  float level;                 // the panel's level after the key
  float depth;                 // deep dim after the key
  std::optional<double> boost;  // the factor shown, when boosted
  std::optional<HUDEvent> hud;
};

// The three models over doubles: the built-in panel with a potential of 1.5, both key
// switches on.
class BrightnessKeyChainTest : public ::testing::Test {
 protected:
  // The models are already built when this body runs, so they cannot have seen these values at
  // construction and must read them later.
  BrightnessKeyChainTest() {
    repository.hardwareKeys = {{panel, panelKey}};
    xdrService.headroomMap = {{panel, EDRHeadroom{1, 1.5, true, false}}};
    defaults.setValue(DeepDimModel::keysEnterKey, PropertyValue(true));
    defaults.setValue(XDRBoostModel::keysEnterKey, PropertyValue(true));
  }

  // Sets the panel's level and lets the models read it. The fake is filled first because refresh()
  // copies from it.
  void start(float level) {
    brightnessService.levels = {{panel, Brightness(level)}};
    brightness.refresh(panel);
    extra.refresh();
  }

  // The unreadable display comes first in the list, so each press made this way also shows that
  // the chain moves on to the panel.
  BrightnessKeyPress press(bool up, bool fine = false) const { return {up, fine, {dark, panel}}; }
  static HUDEvent extraHUD(double level) { return HUDEvent::extraBrightness(panel, ExtraBrightness(level, 1.5, std::nullopt)); }

  // Presses the keys one after another, checking the state after each.
  void run(const std::vector<Step>& steps) {
    int index = 0;
    for (const Step& step : steps) {
      const auto outcome = chain.handle(press(step.up, step.fine));
      // Leaves run() at the first key that is not handled, since outcome is read below and the
      // later steps build on this one.
      ASSERT_TRUE(outcome) << "key " << index;
      EXPECT_EQ(outcome->display, panel) << "key " << index;
      EXPECT_EQ(outcome->hud, step.hud) << "key " << index;
      // Exact comparison works for level and depth because sixteenths and sixty-fourths have exact
      // binary values. The boost moves by 0.05, which has none, hence the tolerance below.
      EXPECT_EQ(brightnessService.levels.at(panel).value(), step.level) << "key " << index;
      EXPECT_EQ(deepDim.level(panel).value(), step.depth) << "key " << index;
      EXPECT_EQ(extra.isEnabled(panel), step.boost.has_value()) << "key " << index;
      if (step.boost) EXPECT_NEAR(xdrService.boosts.at(panel), *step.boost, 1e-12) << "key " << index;
      else EXPECT_FALSE(xdrService.boosts.contains(panel)) << "key " << index;
      ++index;
    }
  }

  VirtualClock clock;
  FakeBrightnessService brightnessService;
  FakeDeepDimService deepDimService;
  FakeXDRBoostService xdrService;
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  // The models take the doubles above and the chain takes the models, so this order of declaration
  // has to stay.
  BrightnessModel brightness{brightnessService, clock};
  DeepDimModel deepDim{deepDimService, repository, defaults};
  XDRBoostModel extra{xdrService, repository, defaults};
  BrightnessKeyChain chain{brightness, deepDim, extra};
};



TEST_F(BrightnessKeyChainTest, UpClimbsThroughTheStepsIntoExtraBrightnessAndDownComesBack) {
  // 0.9 lies between two sixteenths, so the first key goes to 15/16 = 0.9375 and the second to 1.
  // Only the third, pressed at full level, starts the boost at 1.05.
  start(0.9f);
  std::vector<Step> steps = {
      {true, false, 0.9375f, 0, std::nullopt, std::nullopt},
      {true, false, 1, 0, std::nullopt, std::nullopt},
      {true, false, 1, 0, 1.05, extraHUD(1.05)},
  };
  for (const double factor : {1.10, 1.15, 1.20, 1.25, 1.30, 1.35, 1.40, 1.45, 1.50})
    steps.push_back({true, false, 1, 0, factor, extraHUD(factor)});
  steps.push_back({true, false, 1, 0, 1.50, extraHUD(1.50)});  // at the maximum it stays
  for (const double factor : {1.45, 1.40, 1.35, 1.30, 1.25, 1.20, 1.15, 1.10, 1.05})
    steps.push_back({false, false, 1, 0, factor, extraHUD(factor)});
  steps.push_back({false, false, 1, 0, std::nullopt, extraHUD(1)});  // from 1.05 down leaves
  steps.push_back({false, false, 0.9375f, 0, std::nullopt, std::nullopt});
  run(steps);
}

TEST_F(BrightnessKeyChainTest, DownAtTheBottomEntersDeepDimAndUpLeavesIt) {
  // Deep dim uses the same step sizes as the level: a fine key adds 1/64 = 0.015625 of depth and a
  // plain one 1/16 = 0.0625. Down deepens it and up lessens it while the level stays at 0.
  start(0);
  run({
          {false, true, 0, 0.015625f, std::nullopt, extraHUD(0)},
          {true, true, 0, 0, std::nullopt, extraHUD(0)},
          {false, false, 0, 0.0625f, std::nullopt, extraHUD(0)},
          {false, false, 0, 0.125f, std::nullopt, extraHUD(0)},
          {true, false, 0, 0.0625f, std::nullopt, extraHUD(0)},
          {true, false, 0, 0, std::nullopt, extraHUD(0)},  // leaving does not raise the level too
          {true, false, 0.0625f, 0, std::nullopt, std::nullopt},
  });
  // Leaving writes a depth of 0 to the service, so the entry is still there with that value.
  EXPECT_EQ(deepDimService.depths.at(panel), Brightness(0));
}

TEST_F(BrightnessKeyChainTest, WithoutExtraBrightnessTheHUDOfDeepDimIsThePlainLevel) {
  extra.setKeysEnterBoost(false);
  start(0);
  const auto outcome = chain.handle(press(false));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->hud, HUDEvent::brightness(panel, Brightness(0)));
}

TEST_F(BrightnessKeyChainTest, EnteringByKeyRemembersTheFirstStepUnderTheHardwareKey) {
  // The remembered factor of 1.3 must not be resumed by a key: entry starts at 1.05 and overwrites
  // it.
  defaults.setValue("xdrBoost.factor." + panelKey, PropertyValue(1.3));
  start(1);
  ASSERT_TRUE(chain.handle(press(true)));
  EXPECT_EQ(defaults.value("xdrBoost.factor." + panelKey), PropertyValue(1.05));
}

TEST_F(BrightnessKeyChainTest, DisplaysWithoutALevelAreSkippedAndAKeyNobodyTakesIsLeft) {
  start(0.5f);
  // With only an unreadable display, or with no candidate at all, the result is empty, which tells
  // the caller that the key was not used.
  EXPECT_FALSE(chain.handle({true, false, {dark}}));
  EXPECT_FALSE(chain.handle({true, false, {}}));
  // The first candidate that acts ends the search.
  brightnessService.levels[7] = Brightness(0.5f);
  const auto outcome = chain.handle({true, false, {dark, 7, panel}});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->display, 7u);
  EXPECT_EQ(brightnessService.levels.at(panel).value(), 0.5f);
}

TEST_F(BrightnessKeyChainTest, ARefusedEntryIsConsumedAndShowsWhy) {
  start(1);
  // Set after start(), so the refusal has to be found at the moment of the key press.
  xdrService.current.thermal = ThermalLevel::critical;
  const auto outcome = chain.handle(press(true));
  ASSERT_TRUE(outcome);
  // The outcome is still set, so the key counts as used. Its event keeps the factor 1 and carries
  // the reason, and the boost stays off.
  EXPECT_EQ(outcome->hud, HUDEvent::extraBrightness(panel, ExtraBrightness(1, 1.5, XDRBoostBlock::thermal)));
  EXPECT_FALSE(extra.isEnabled(panel));
}

}  // namespace
}  // namespace tarnivox
