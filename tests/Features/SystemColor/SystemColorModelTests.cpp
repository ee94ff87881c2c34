/*
 * Drives the colour settings model against a fake system service and a virtual clock, so every
 * delay is stepped through by hand. The fixture fills the fake first and then builds the model,
 * which reads its state on construction. The tests change the fake behind the model's back or call
 * the model's setters, then compare the model's values, its signals and the strengths that reached
 * the service. Switches take effect within the call, while a warmth change shows at once and is
 * sent when the clock reaches 16 ms.
 */
#include "Features/SystemColor/SystemColorModel.hpp"

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/Doubles/FakeLightServices.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// Counts what reaches the system.
class CountingSystemColor : public testing::FakeSystemColorService {
 public:
  // In call order. Empty means that no strength was sent at all, which is what the tests for
  // ignored values rely on.
  std::vector<double> strengths;

  bool setNightShiftStrength(double strength) override {
    // Recorded before the fake answers, so a refused strength is counted too.
    strengths.push_back(strength);
    return FakeSystemColorService::setNightShiftStrength(strength);
  }
};

// The schedule is the same in every state built here, so comparing two whole states comes down to
// the switch and the strength.
NightShiftState nightShift(bool on, double strength) {
  return NightShiftState{on, strength, NightShiftState::Schedule::sunsetToSunrise()};
}

class SystemColorModelTest : public ::testing::Test {
 protected:
  // The model is handed the service and the clock, so both are declared before it: members are
  // destroyed in reverse order and the model goes first.
  CountingSystemColor service;
  VirtualClock clock;
  std::unique_ptr<SystemColorModel> model;

  void SetUp() override {
    // Set before the model is made, because the tests expect these values without a refresh.
    service.nightShiftState = nightShift(true, 0.4);
    service.trueToneState = true;
    service.grayscaleState = false;
    model = std::make_unique<SystemColorModel>(service, clock);
  }
};

TEST_F(SystemColorModelTest, ReadsTheSystemAtOnceAndAgainOnRefresh) {
  EXPECT_EQ(model->nightShift(), nightShift(true, 0.4));
  EXPECT_EQ(model->trueTone(), true);
  EXPECT_EQ(model->grayscale(), false);
  EXPECT_FALSE(model->failed());

  // Attached after construction, so the counts cover the refresh alone.
  QSignalSpy nightShiftSpy(model.get(), &SystemColorModel::nightShiftChanged);
  QSignalSpy trueToneSpy(model.get(), &SystemColorModel::trueToneChanged);
  QSignalSpy grayscaleSpy(model.get(), &SystemColorModel::grayscaleChanged);
  service.trueToneState.reset();  // the system stopped offering it
  service.grayscaleState = true;
  model->refresh();
  EXPECT_EQ(model->trueTone(), std::nullopt);
  EXPECT_EQ(model->grayscale(), true);
  // Night Shift was read again too, but it came back equal, so it sends no signal.
  EXPECT_EQ(nightShiftSpy.count(), 0);
  EXPECT_EQ(trueToneSpy.count(), 1);
  EXPECT_EQ(grayscaleSpy.count(), 1);
}

TEST_F(SystemColorModelTest, WidgetsAndAvailabilityFollowWhatTheSystemOffers) {
  struct Case {
    const char* what;
    bool nightShift, trueTone, grayscale;
    bool available;
  };
  for (const auto& c : {Case{"all three", true, true, true, true}, Case{"no True Tone", true, false, true, true},
                        Case{"only grayscale", false, false, true, true}, Case{"none", false, false, false, false}}) {
    SCOPED_TRACE(c.what);
    // An empty optional means "not offered". The offered settings are all off here, so a widget
    // depends on the setting being there, not on it being on.
    service.nightShiftState = c.nightShift ? std::optional(nightShift(false, 0.5)) : std::nullopt;
    service.trueToneState = c.trueTone ? std::optional(false) : std::nullopt;
    service.grayscaleState = c.grayscale ? std::optional(false) : std::nullopt;
    model->refresh();
    EXPECT_EQ(model->isAvailable(), c.available);
    EXPECT_EQ(model->has(PanelWidget::nightShift), c.nightShift);
    EXPECT_EQ(model->has(PanelWidget::trueTone), c.trueTone);
    EXPECT_EQ(model->has(PanelWidget::grayscale), c.grayscale);
    // Widgets of other features are not this model's to offer, whatever the system reports.
    for (const auto widget : {PanelWidget::presets, PanelWidget::desk, PanelWidget::displays,
                              PanelWidget::virtualScreens, PanelWidget::studio})
      EXPECT_FALSE(model->has(widget));
  }
}

TEST_F(SystemColorModelTest, ASwitchShowsWhatTheSystemReportsAfterwards) {
  model->setGrayscale(true);
  EXPECT_EQ(model->grayscale(), true);
  EXPECT_FALSE(model->failed());

  // Refused: flagged, and the settings are read again, so a change made elsewhere shows too.
  service.refuse = true;
  service.trueToneState = false;
  QSignalSpy failed(model.get(), &SystemColorModel::failedChanged);
  model->setNightShift(false);
  EXPECT_TRUE(model->failed());
  EXPECT_EQ(model->nightShift(), nightShift(true, 0.4));
  EXPECT_EQ(model->trueTone(), false);
  model->setTrueTone(true);
  EXPECT_EQ(failed.count(), 1);  // still refused: no second notice

  service.refuse = false;
  model->setTrueTone(true);
  EXPECT_FALSE(model->failed());
  EXPECT_EQ(model->trueTone(), true);
  // One signal when the failure appeared and one when it cleared.
  EXPECT_EQ(failed.count(), 2);
}

// The changes fall at 0, 1, ... 9 ms and the loop ends at 10 ms. The 16 ms run from the first
// change and later ones do not restart them, so the single send comes at 16 ms with the last
// value, 10 / 20 = 0.5.
TEST_F(SystemColorModelTest, TenWarmthChangesWithinSixteenMillisecondsSendTheLastOnce) {
  for (int step = 1; step <= 10; ++step) {
    model->setNightShiftStrength(step / 20.0);
    EXPECT_EQ(model->nightShift()->strength, step / 20.0);  // shown at once
    clock.advance(1ms);
  }
  clock.advance(5ms);  // 15 ms after the first change
  EXPECT_TRUE(service.strengths.empty());
  clock.advance(1ms);
  EXPECT_EQ(service.strengths, std::vector<double>{0.5});
  EXPECT_EQ(service.nightShiftState->strength, 0.5);
  // A long further wait shows that the nine earlier values were dropped, not queued.
  clock.advance(1s);
  EXPECT_EQ(service.strengths.size(), 1u);

  // The next change starts a new send.
  model->setNightShiftStrength(0.8);
  clock.advance(16ms);
  EXPECT_EQ(service.strengths, (std::vector<double>{0.5, 0.8}));
}

TEST_F(SystemColorModelTest, ARefusedWarmthChangeIsFlaggedWithoutReadingAgain) {
  service.refuse = true;
  service.trueToneState = false;  // changed elsewhere; not read by a warmth change
  model->setNightShiftStrength(0.9);
  clock.advance(16ms);
  EXPECT_TRUE(model->failed());
  // The chosen warmth stays on show although the service refused it; a reading would have brought
  // back 0.4.
  EXPECT_EQ(model->nightShift()->strength, 0.9);
  EXPECT_EQ(model->trueTone(), true);

  service.refuse = false;
  model->setNightShiftStrength(0.7);
  clock.advance(16ms);
  EXPECT_FALSE(model->failed());
}

TEST_F(SystemColorModelTest, WarmthWithoutNightShiftOrAsNoNumberChangesNothing) {
  model->setNightShiftStrength(std::numeric_limits<double>::quiet_NaN());
  clock.advance(16ms);
  EXPECT_EQ(model->nightShift()->strength, 0.4);
  EXPECT_TRUE(service.strengths.empty());

  // With no Night Shift state there is no strength to change: nothing is shown, sent or flagged as
  // a failure.
  service.nightShiftState.reset();
  model->refresh();
  QSignalSpy changed(model.get(), &SystemColorModel::nightShiftChanged);
  model->setNightShiftStrength(0.9);
  clock.advance(16ms);
  EXPECT_TRUE(service.strengths.empty());
  EXPECT_EQ(model->nightShift(), std::nullopt);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(model->failed());
}

TEST_F(SystemColorModelTest, AWarmthThatIsNotFiniteIsIgnored) {
  QSignalSpy changed(model.get(), &SystemColorModel::nightShiftChanged);
  for (const double warmth : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()}) {
    model->setNightShiftStrength(warmth);
    // The full delay passes for each value, so a send that was merely postponed would be caught.
    clock.advance(16ms);
    EXPECT_EQ(model->nightShift()->strength, 0.4) << warmth;
  }
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(service.strengths.empty());
}

TEST_F(SystemColorModelTest, APendingWarmthDiesWithTheModel) {
  model->setNightShiftStrength(0.9);
  // Destroyed before the 16 ms are up. The timer has to go with the model, or advancing the clock
  // would call into a destroyed object.
  model.reset();
  clock.advance(1s);
  EXPECT_TRUE(service.strengths.empty());
  EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace tarnivox
