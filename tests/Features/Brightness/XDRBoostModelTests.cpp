/*
 * Checks the rules of XDRBoostModel without widgets: how far a display may be boosted, what is
 * remembered, when the system refuses and how the brightness keys step. The fake service supplies
 * headrooms and system state and records the boost calls, while the settings store holds
 * remembered values under hardware keys. A test arranges these, builds the model with make(),
 * acts, and compares the model's answers with the recorded calls and the stored values. Changes to
 * the fakes' headrooms or keys reach an existing model through a refresh or an observed change,
 * whereas a switch-on looks at the system state by itself.
 */
#include "Features/Brightness/XDRBoostModel.hpp"

#include <limits>
#include <optional>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "BrightnessTestDisplays.hpp"

namespace tarnivox {
namespace {

using testing::FakeDisplayRepository;
using testing::FakeXDRBoostService;
using BoostCall = FakeXDRBoostService::BoostCall;

using brightness_test::panel;     // built-in, potential 16 unless a test says otherwise
using brightness_test::external;  // extended range, potential 4
using brightness_test::lifted;    // dimmed in software: a gamma lift
using brightness_test::plain;     // no extended range
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The third field marks a built-in panel and the fourth a gamma lift; the potential is the second.
EDRHeadroom builtInHeadroom(double potential) { return {1, potential, true, false}; }

class XDRBoostModelTest : public ::testing::Test {
 protected:
  XDRBoostModelTest() {
    service.headroomMap = {{panel, builtInHeadroom(16)},
                           {external, {1, 4, false, false}},
                           {lifted, {1, 1.5, false, true}},
                           {plain, {1, 1, false, false}}};
    repository.hardwareKeys = {{panel, "1552-41006-0"}, {external, "7789-1-42"}, {lifted, "4268-100-7"}};
  }

  // Replaces the model but keeps the service, repository and store, so a second call acts like a
  // restart with the same settings. It destroys the earlier model, and references returned before
  // must not be used afterwards.
  XDRBoostModel& make() {
    model.emplace(service, repository, defaults);
    model->refresh();
    return *model;
  }
  // Reads the store directly, past the model, to tell what was written from what the model
  // answers. Empty when nothing is stored for the display.
  std::optional<PropertyValue> stored(std::string_view prefix, DisplayID display) const {
    return defaults.value(std::string(prefix) + repository.hardwareKey(display));
  }

  FakeXDRBoostService service;
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  std::optional<XDRBoostModel> model;
};

// A built-in panel is capped at 5/3 however large its potential, so 16 gives 5/3 but 1.2 stays
// 1.2. The lower end is 1.1 unless the maximum is smaller: 1.05 gives 1.05 to 1.05. A lift starts
// at its potential of 1.5, yet its user may raise the maximum to 2.
TEST_F(XDRBoostModelTest, MaximaAndTheirRangesFollowTheHeadroom) {
  struct Case {
    const char* name;
    std::optional<EDRHeadroom> headroom;
    double max, lower, upper;
  };
  for (const auto& c : {
           Case{"built-in panel held at its sustained brightness", builtInHeadroom(16), 5.0 / 3, 1.1, 5.0 / 3},
           Case{"built-in panel below that", builtInHeadroom(1.2), 1.2, 1.1, 1.2},
           Case{"built-in panel without span", builtInHeadroom(1.05), 1.05, 1.05, 1.05},
           Case{"external display", EDRHeadroom{1, 4, false, false}, 4, 1.1, 4},
           Case{"lift", EDRHeadroom{1, 1.5, false, true}, 1.5, 1.1, 2.0},
           Case{"no extended range", EDRHeadroom{1, 1, false, false}, 1, 1, 1},
           Case{"no headroom", std::nullopt, 1, 1, 1},
       }) {
    // With the map emptied, the panel is the one display left, so the answer for any display must
    // equal the answer for the panel.
    service.headroomMap.clear();
    if (c.headroom) service.headroomMap[panel] = *c.headroom;
    auto& m = make();
    EXPECT_DOUBLE_EQ(m.maxFactor(panel), c.max) << c.name;
    EXPECT_DOUBLE_EQ(m.maxFactorRange(panel).lowerBound, c.lower) << c.name;
    EXPECT_DOUBLE_EQ(m.maxFactorRange(panel).upperBound, c.upper) << c.name;
    EXPECT_EQ(m.isCapable(panel), c.max > 1) << c.name;
    EXPECT_EQ(m.hasCapableDisplay(), c.max > 1) << c.name;
  }
}

TEST_F(XDRBoostModelTest, SwitchingOnWithoutARememberedFactorBoostsToTheMaximum) {
  auto& m = make();
  QSignalSpy enabled(&m, &XDRBoostModel::enabledChanged);
  m.setEnabled(true, panel);
  EXPECT_TRUE(m.isEnabled(panel));
  EXPECT_EQ(enabled.count(), 1);
  EXPECT_DOUBLE_EQ(service.boosts.at(panel), 5.0 / 3);
  // An incapable display is ignored without a reason being recorded, unlike a capable one that the
  // system refuses.
  m.setEnabled(true, plain);  // not capable: nothing at all
  EXPECT_FALSE(m.isEnabled(plain));
  EXPECT_FALSE(m.blocks().contains(plain));
  m.toggle(panel);
  EXPECT_FALSE(m.isEnabled(panel));
  // Switching off is sent to the service as a boost to 1, not left to the service to find out.
  EXPECT_EQ(service.boostCalls.back(), (BoostCall{panel, 1.0, false}));
}

TEST_F(XDRBoostModelTest, FactorsAreLimitedRememberedAndShownOnlyWhileOn) {
  struct Case {
    double value;
    double stored;
  };
  auto& m = make();
  // A value is held between 1 and the display's current maximum before it is stored: 0.5 becomes 1
  // and 5 becomes 1.5, although the lift's maximum could be raised to 2. NaN becomes 1.
  for (const auto& [value, expected] : {Case{0.5, 1}, Case{5, 1.5}, Case{nan, 1}, Case{1.23, 1.23}}) {
    m.setFactor(value, lifted);
    EXPECT_DOUBLE_EQ(m.factor(lifted), expected) << value;
    EXPECT_EQ(stored(XDRBoostModel::factorKeyPrefix, lifted), PropertyValue(expected)) << value;
  }
  // While the display is off, the values were stored but not sent; after the switch-on below, the
  // same call reaches the service directly.
  EXPECT_TRUE(service.boostCalls.empty());
  m.setEnabled(true, lifted);
  m.setFactor(1.4, lifted);
  EXPECT_DOUBLE_EQ(service.boosts.at(lifted), 1.4);
  // A display without a headroom keeps 1.
  m.setFactor(1.4, 99);
  EXPECT_EQ(m.factor(99), 1);
}

TEST_F(XDRBoostModelTest, StoredFactorsAndMaximaAreReadOnlyWhenTheyAreNumbers) {
  struct Case {
    const char* name;
    PropertyValue factor;
    PropertyValue max;
    double expectedFactor;
    double expectedMax;
    bool custom;
  };
  // Whole numbers count as numbers, but text and Booleans are treated as if nothing were stored,
  // which gives the full maximum of 4. A stored maximum of 9 is limited to 4 when read and still
  // counts as the user's own. A NaN factor reads as 1, not as missing.
  for (const auto& c : {
           Case{"numbers", PropertyValue(2.5), PropertyValue(3.0), 2.5, 3, true},
           Case{"whole numbers", PropertyValue(2), PropertyValue(3), 2, 3, true},
           Case{"text", PropertyValue("2.5"), PropertyValue("3"), 4, 4, false},
           Case{"Booleans", PropertyValue(true), PropertyValue(true), 4, 4, false},
           Case{"NaN factor, maximum past the range", PropertyValue(nan), PropertyValue(9.0), 1, 4, true},
       }) {
    // The key is the prefix followed by the external display's hardware key. Both values are in
    // the store before make(), so the new model starts out with them.
    defaults.setValue(std::string(XDRBoostModel::factorKeyPrefix) + "7789-1-42", c.factor);
    defaults.setValue(std::string(XDRBoostModel::maxKeyPrefix) + "7789-1-42", c.max);
    auto& m = make();
    EXPECT_DOUBLE_EQ(m.factor(external), c.expectedFactor) << c.name;
    EXPECT_DOUBLE_EQ(m.maxFactor(external), c.expectedMax) << c.name;
    EXPECT_EQ(m.hasCustomMax(external), c.custom) << c.name;
  }
}

TEST_F(XDRBoostModelTest, AUserMaximumIsLimitedToItsRangeAndCarriesTheFactorWhileOn) {
  service.headroomMap[external] = {1, 3, false, false};
  auto& m = make();
  // The range here is 1.1 to 3, so 1.0 is stored as 1.1 and 9 as 3.0. The store gets the limited
  // value and not the one passed in.
  m.setMaxFactor(1.0, external);
  EXPECT_EQ(stored(XDRBoostModel::maxKeyPrefix, external), PropertyValue(1.1));
  m.setMaxFactor(9, external);
  EXPECT_EQ(stored(XDRBoostModel::maxKeyPrefix, external), PropertyValue(3.0));
  EXPECT_TRUE(service.boostCalls.empty());

  m.setEnabled(true, external);
  // Lowering the maximum from 3 to 2.2 brings the running factor along, and the service hears of
  // it in the same call.
  m.setMaxFactor(2.2, external);
  EXPECT_DOUBLE_EQ(m.factor(external), 2.2);
  EXPECT_DOUBLE_EQ(service.boosts.at(external), 2.2);
  // NaN leaves the maximum as it was, whereas for a factor it means 1.
  m.setMaxFactor(nan, external);
  EXPECT_DOUBLE_EQ(m.maxFactor(external), 2.2);
  m.setMaxFactor(1.5, 99);  // no headroom
  EXPECT_FALSE(defaults.contains(std::string(XDRBoostModel::maxKeyPrefix) + repository.hardwareKey(99)));
}

TEST_F(XDRBoostModelTest, ResettingTheMaximumForgetsTheStoredOneAtOnce) {
  defaults.setValue(std::string(XDRBoostModel::maxKeyPrefix) + "7789-1-42", PropertyValue(2.0));
  auto& m = make();
  m.setEnabled(true, external);
  EXPECT_DOUBLE_EQ(service.boosts.at(external), 2);
  EXPECT_TRUE(m.hasCustomMax(external));
  // The service gets the new factor from this call, with no refresh in between.
  m.resetMaxFactor(external);
  EXPECT_FALSE(m.hasCustomMax(external));
  EXPECT_FALSE(stored(XDRBoostModel::maxKeyPrefix, external));
  EXPECT_DOUBLE_EQ(m.maxFactor(external), 4);
  // The remembered factor was never set: the display goes to its full maximum.
  EXPECT_DOUBLE_EQ(service.boosts.at(external), 4);
}

TEST_F(XDRBoostModelTest, RememberedValuesBelongToTheHardwareKeyNotTheDisplayID) {
  auto& m = make();
  m.setFactor(1.2, external);
  m.setMaxFactor(2.5, external);
  // Another display now has id 2, and the first one comes back as id 12.
  repository.hardwareKeys[external] = "1-2-3";
  repository.hardwareKeys[12] = "7789-1-42";
  // The returning display needs a headroom under its new id; without one its factor would be 1
  // whatever is stored for its key.
  service.headroomMap[12] = service.headroomMap[external];
  // After the reload, id 2 has a key with nothing stored and so falls back to 4, while id 12 finds
  // 1.2 and 2.5 under the old key.
  m.refresh();
  EXPECT_DOUBLE_EQ(m.factor(external), 4);
  EXPECT_FALSE(m.hasCustomMax(external));
  EXPECT_DOUBLE_EQ(m.factor(12), 1.2);
  EXPECT_DOUBLE_EQ(m.maxFactor(12), 2.5);
}

TEST_F(XDRBoostModelTest, ASwitchOnRefusedByTheSystemRecordsWhy) {
  auto& m = make();
  service.current.isLocked = true;
  m.setEnabled(true, panel);
  EXPECT_FALSE(m.isEnabled(panel));
  EXPECT_EQ(m.blocks().at(panel), XDRBoostBlock::locked);
  // A refused switch-on does not reach the service at all; the reason is recorded in the model
  // alone.
  EXPECT_TRUE(service.boostCalls.empty());

  service.current.isLocked = false;
  m.setEnabled(true, panel);
  EXPECT_TRUE(m.isEnabled(panel));
  EXPECT_FALSE(m.blocks().contains(panel));

  // A refusal leaves a display that is on as it is.
  service.current.isLowPowerMode = true;
  // Two reasons hold at once, and low power is the one reported. There is no reload here, which
  // would switch the panel off; asking again for what is already on just records the reason.
  service.current.thermal = ThermalLevel::serious;
  m.setEnabled(true, panel);
  EXPECT_TRUE(m.isEnabled(panel));
  EXPECT_EQ(m.blocks().at(panel), XDRBoostBlock::lowPower);
}

TEST_F(XDRBoostModelTest, AReloadSwitchesOffWhatTheSystemNowForbids) {
  auto& m = make();
  m.setEnabled(true, panel);
  m.setEnabled(true, external);
  // Drops the calls made by switching on, so that the comparison below sees what the reload sends.
  service.boostCalls.clear();
  ScopedLogCapture log;

  service.current.thermal = ThermalLevel::serious;
  m.refresh();
  EXPECT_EQ(log.messages("XDRBoost"), (std::vector<std::string>{"XDR boost off on display 1: thermal",
                                                                "XDR boost off on display 2: thermal"}));
  EXPECT_EQ(m.blocks(), (XDRBoostBlocks{{panel, XDRBoostBlock::thermal}, {external, XDRBoostBlock::thermal}}));
  EXPECT_TRUE(m.enabled().empty());
  // Each of the two displays is told to go back to 1, in the order of their ids.
  EXPECT_EQ(service.boostCalls, (std::vector<BoostCall>{{panel, 1, false}, {external, 1, false}}));

  // Cooling down does not switch back on.
  service.current.thermal = ThermalLevel::nominal;
  // Boost needs a new switch-on, so a machine that heats up and cools down does not flicker
  // between the two states.
  m.refresh();
  EXPECT_TRUE(m.enabled().empty());
  EXPECT_TRUE(service.boosts.empty());
}

TEST_F(XDRBoostModelTest, ADisplayThatWentAwayIsSwitchedOffAsDisconnected) {
  auto& m = make();
  m.setEnabled(true, external);
  m.setEnabled(true, panel);
  // Removing the entry is what makes the display count as gone; an entry with a potential of 1
  // would mean it is still there.
  service.headroomMap.erase(external);
  service.headroomMap[panel] = builtInHeadroom(1.2);  // still capable: the factor is sent again, limited anew
  service.boostCalls.clear();
  m.refresh();
  EXPECT_EQ(m.blocks(), (XDRBoostBlocks{{external, XDRBoostBlock::disconnected}}));
  EXPECT_EQ(m.enabled(), DisplaySet{panel});
  // The panel had been at 5/3 and is now limited to 1.2. It is sent before the external display is
  // switched off, although that one was switched on first.
  EXPECT_EQ(service.boostCalls, (std::vector<BoostCall>{{panel, 1.2, false}, {external, 1, false}}));
}

// A lift display brightened to the top of its gamma ramps is still there but has no room left:
// boost goes off with no reason to show, as on a display that never could.
TEST_F(XDRBoostModelTest, ADisplayLeftWithoutHeadroomIsSwitchedOffWithoutAReason) {
  auto& m = make();
  m.setEnabled(true, lifted);
  ASSERT_TRUE(m.isEnabled(lifted));
  // The entry stays in the map with a potential of 1, so the display is incapable but not
  // disconnected, and no reason is recorded.
  service.headroomMap[lifted] = EDRHeadroom{1, 1, false, false};
  service.boostCalls.clear();
  m.refresh();
  EXPECT_FALSE(m.isEnabled(lifted));
  EXPECT_FALSE(m.isCapable(lifted));
  EXPECT_TRUE(m.blocks().empty());
  EXPECT_EQ(service.boostCalls, (std::vector<BoostCall>{{lifted, 1, false}}));
}

// The first argument is the direction, the second asks for fine steps and the third is the
// ordinary brightness. An empty answer means the model did not take the key.
TEST_F(XDRBoostModelTest, KeysStepTheFactorEnterAtTheTopAndReportRefusals) {
  auto& m = make();
  // Entering needs an upward key with the ordinary brightness at the top: 0.994 is too low, while
  // 0.995 is enough further down.
  EXPECT_FALSE(m.handleKey(true, false, 0.994f, panel));
  EXPECT_FALSE(m.handleKey(false, false, 1, panel));
  EXPECT_FALSE(m.handleKey(true, false, 1, plain));

  service.current.isAsleep = true;
  const auto refused = m.handleKey(true, false, 1, panel);
  ASSERT_TRUE(refused);
  // The refusal still counts as a taken key: its answer holds the unboosted level, the maximum and
  // the reason.
  EXPECT_EQ(*refused, ExtraBrightness(1, 5.0 / 3, XDRBoostBlock::sleep));
  EXPECT_EQ(m.blocks().at(panel), XDRBoostBlock::sleep);
  EXPECT_FALSE(m.isEnabled(panel));

  service.current.isAsleep = false;
  m.setFactor(1.4, panel);  // entering by key starts again at 1.05 all the same
  const auto entered = m.handleKey(true, false, 0.995f, panel);
  ASSERT_TRUE(entered);
  EXPECT_EQ(*entered, ExtraBrightness(1.05, 5.0 / 3, std::nullopt));
  EXPECT_FALSE(m.blocks().contains(panel));
  EXPECT_DOUBLE_EQ(service.boosts.at(panel), 1.05);

  m.setFactor(1.23, panel);
  // A normal step goes to the neighbouring multiple of 0.05 and does not add 0.05: 1.23 goes up to
  // 1.25, not 1.28, and down to 1.2. A fine step moves by 0.01.
  EXPECT_DOUBLE_EQ(m.handleKey(true, false, 1, panel)->level(), 1.25);
  m.setFactor(1.23, panel);
  EXPECT_DOUBLE_EQ(m.handleKey(false, false, 1, panel)->level(), 1.2);
  m.setFactor(1.02, panel);
  EXPECT_DOUBLE_EQ(m.handleKey(false, true, 1, panel)->level(), 1.01);
  // Leaving: the HUD shows 100 %, the display is no longer boosted.
  EXPECT_EQ(*m.handleKey(false, true, 1, panel), ExtraBrightness(1, 5.0 / 3, std::nullopt));
  EXPECT_FALSE(m.isEnabled(panel));
  EXPECT_EQ(service.boostCalls.back(), (BoostCall{panel, 1, false}));
}

TEST_F(XDRBoostModelTest, WithKeysNotEnteringTheHUDShowsPlainBrightness) {
  auto& m = make();
  m.setEnabled(true, panel);
  // A boosted display reports its factor whatever the ordinary brightness is. A capable one that
  // is off reports the ordinary brightness with its maximum, and an incapable one reports nothing.
  EXPECT_EQ(*m.extraLevel(0.4f, panel), ExtraBrightness(5.0 / 3, 5.0 / 3, std::nullopt));
  EXPECT_EQ(*m.extraLevel(0.4f, external), ExtraBrightness(0.4f, 4, std::nullopt));
  EXPECT_FALSE(m.extraLevel(0.4f, plain));

  m.setKeysEnterBoost(false);
  // With the keys kept out of boost, even a boosted panel gives no extra level, but the boost
  // itself goes on.
  EXPECT_FALSE(m.extraLevel(0.4f, panel));
  EXPECT_FALSE(m.handleKey(true, false, 1, panel));
  EXPECT_TRUE(m.isEnabled(panel));
}

TEST_F(XDRBoostModelTest, SwitchesAreReadAsBooleansOnlyAndStoredOnEveryAssignment) {
  // A zero is a number and not a Boolean, so it does not count as false, and the switch keeps its
  // default, true.
  defaults.setValue(XDRBoostModel::keysEnterKey, PropertyValue(0));
  defaults.setValue(XDRBoostModel::prefersLiftKey, PropertyValue(true));
  auto& m = make();
  EXPECT_TRUE(m.keysEnterBoost());
  EXPECT_TRUE(m.prefersLift());
  EXPECT_TRUE(service.prefersLift);

  QSignalSpy keys(&m, &XDRBoostModel::keysEnterBoostChanged);
  // Assigning the value it already has sends no signal but still writes it, which replaces the
  // unusable zero with a real Boolean.
  m.setKeysEnterBoost(true);
  EXPECT_EQ(keys.count(), 0);
  EXPECT_EQ(defaults.value(XDRBoostModel::keysEnterKey), PropertyValue(true));
  m.setKeysEnterBoost(false);
  EXPECT_EQ(keys.count(), 1);
  EXPECT_EQ(defaults.value(XDRBoostModel::keysEnterKey), PropertyValue(false));

  defaults.remove(XDRBoostModel::prefersLiftKey);
  // This builds a new model and ends the one behind m, which must not be used after this point.
  // With the stored value removed, the default is false.
  EXPECT_FALSE(make().prefersLift());
}

TEST_F(XDRBoostModelTest, VideoModeMovesEveryBoostedDisplayAtOnce) {
  auto& m = make();
  m.setEnabled(true, panel);
  m.setEnabled(true, external);
  service.boostCalls.clear();
  QSignalSpy changed(&m, &XDRBoostModel::prefersLiftChanged);
  m.setPrefersLift(true);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(defaults.value(XDRBoostModel::prefersLiftKey), PropertyValue(true));
  // The factors stay as they were, 5/3 and 4; the calls differ from before in the last field,
  // which carries the preference.
  EXPECT_EQ(service.boostCalls, (std::vector<BoostCall>{{panel, 5.0 / 3, true}, {external, 4, true}}));
}

TEST_F(XDRBoostModelTest, ObservingReloadsOnEveryChangeAndEndsOnceTheModelIsGone) {
  // Built without make(), so there is no refresh, and the headrooms checked next must come from
  // the start of observe().
  model.emplace(service, repository, defaults);
  auto task = model->observe();
  EXPECT_EQ(model->headrooms(), service.headroomMap);
  model->setEnabled(true, panel);

  service.current.isLocked = true;
  // The checks follow directly because the reload is finished by the time this call returns.
  service.fireChange();
  EXPECT_EQ(model->blocks().at(panel), XDRBoostBlock::locked);
  service.headroomMap.erase(lifted);
  service.fireChange();
  EXPECT_FALSE(model->headrooms().contains(lifted));
  EXPECT_FALSE(task.isReady());

  model.reset();
  // The task is still waiting for a change when the model goes, so it takes one more change for it
  // to notice and end.
  service.fireChange();
  EXPECT_TRUE(task.isReady());
}

}  // namespace
}  // namespace tarnivox
