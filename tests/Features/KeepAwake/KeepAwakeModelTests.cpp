/*
 * Checks a model that joins a stored switch with reports of external displays and tells a
 * sleep-prevention service the outcome. The tests drive it through setEnabled and displaysChanged,
 * then look at three results: the calls the service received, the value in the settings store and
 * the change signals. The service hears of an assignment or report even when nothing changed,
 * while the signals stay silent then.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Features/KeepAwake/KeepAwakeModel.hpp"

namespace tarnivox {
namespace {

// Every call the model makes, in order.
class RecordingSleepPrevention : public SleepPrevention {
 public:
  std::vector<bool> calls;
  void setPreventing(bool preventing) override { calls.push_back(preventing); }
};

class KeepAwakeModelTest : public ::testing::Test {
 protected:
  // The models are locals of the test bodies, so both of these outlive the model that refers to
  // them.
  RecordingSleepPrevention service;
  MemorySettingsStore defaults;
};

TEST_F(KeepAwakeModelTest, CreationReadsTheSwitchAndPreventsNothingBeforeTheFirstReport) {
  EXPECT_FALSE(KeepAwakeModel(service, defaults).isEnabled());  // a fresh installation
  defaults.setValue("keepAwakeWithExternal", PropertyValue(true));
  const KeepAwakeModel model(service, defaults);
  EXPECT_TRUE(model.isEnabled());
  EXPECT_FALSE(model.hasExternal());
  EXPECT_TRUE(service.calls.empty());
}

TEST_F(KeepAwakeModelTest, SleepIsPreventedExactlyWhileTheSwitchIsOnAndAnExternalDisplayIsThere) {
  struct Step {
    const char* what;
    // An empty optional leaves that input untouched in the step, whereas false is a real
    // assignment or report.
    std::optional<bool> enable;    // an assignment of the switch
    std::optional<bool> external;  // a display report
    bool expected;                 // what the service is told
  };
  const std::vector<Step> steps{
      {"switch on, built-in only", true, std::nullopt, false},
      {"only the built-in display reported", std::nullopt, false, false},
      {"a monitor connects", std::nullopt, true, true},
      {"the same report again", std::nullopt, true, true},
      {"the monitor leaves", std::nullopt, false, false},
      {"it comes back", std::nullopt, true, true},
      {"switch off with the monitor there", false, std::nullopt, false},
      {"switch on again", true, std::nullopt, true},
      {"quit", std::nullopt, false, false},
  };
  KeepAwakeModel model(service, defaults);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const auto before = service.calls.size();
    if (step.enable) model.setEnabled(*step.enable);
    if (step.external) model.displaysChanged(*step.external);
    // Fatal, because back() on the next line needs a non-empty list.
    ASSERT_EQ(service.calls.size(), before + 1);  // every assignment and report tells the service
    EXPECT_EQ(service.calls.back(), step.expected);
    if (step.enable) {
      EXPECT_EQ(defaults.value("keepAwakeWithExternal"), PropertyValue(*step.enable));
    }
  }
}

TEST_F(KeepAwakeModelTest, ObserversHearOnlyRealChanges) {
  KeepAwakeModel model(service, defaults);
  QSignalSpy enabled(&model, &KeepAwakeModel::isEnabledChanged);
  QSignalSpy external(&model, &KeepAwakeModel::hasExternalChanged);
  // A new model over an empty store already holds false for both inputs, so neither call changes
  // anything.
  model.setEnabled(false);
  model.displaysChanged(false);
  EXPECT_EQ(enabled.count(), 0);
  EXPECT_EQ(external.count(), 0);
  EXPECT_EQ(defaults.value("keepAwakeWithExternal"), PropertyValue(false));  // stored all the same
  // The first call goes from false to true and signals; the second finds true already there, so
  // the count stays at 1.
  model.setEnabled(true);
  model.setEnabled(true);
  model.displaysChanged(true);
  model.displaysChanged(true);
  EXPECT_EQ(enabled.count(), 1);
  EXPECT_EQ(external.count(), 1);
}

}  // namespace
}  // namespace tarnivox
