/*
 * Checks the updates model between an updater and its observers. Reports from the updater become
 * properties and change signals, while setting the automatic check and starting a manual one go
 * back to the updater. Signals are sent only for real changes, but writes go through even when the
 * value is the same.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Features/UpdateApp/UpdatesModel.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"

namespace tarnivox {
namespace {

// An updater that counts the writes of its automatic-check setting.
class CountingUpdater : public testing::FakeUpdater {
 public:
  int automaticWrites = 0;
  void setChecksAutomatically(bool enabled) override {
    // Counts first, then lets the base class store the value, so updater.automatic can still be
    // checked.
    ++automaticWrites;
    FakeUpdater::setChecksAutomatically(enabled);
  }
};

TEST(UpdatesModelTest, CreationTakesTheUpdatersFactsWithoutWritingThemBack) {
  CountingUpdater updater;
  // Both values differ from the fake's defaults, so a model that ignored the updater would fail
  // here.
  updater.canCheck = false;
  updater.automatic = true;
  const UpdatesModel model(updater);
  EXPECT_FALSE(model.canCheck());
  EXPECT_TRUE(model.checksAutomatically());
  EXPECT_FALSE(model.availableVersion());
  EXPECT_EQ(updater.automaticWrites, 0);
}

TEST(UpdatesModelTest, TheUpdatersReportsReachTheModelOncePerChange) {
  CountingUpdater updater;
  UpdatesModel model(updater);
  QSignalSpy canCheck(&model, &UpdatesModel::canCheckChanged);
  QSignalSpy version(&model, &UpdatesModel::availableVersionChanged);

  updater.setCanCheck(false);
  EXPECT_FALSE(model.canCheck());
  // Repeats the value just reported, so the signal count has to stay at 1.
  updater.onCanCheckChange(false);
  EXPECT_EQ(canCheck.count(), 1);

  updater.onUpdateAvailable("2.1");
  updater.onUpdateAvailable("2.1");
  EXPECT_EQ(model.availableVersion(), "2.1");
  EXPECT_EQ(version.count(), 1);
  updater.onUpdateAvailable("2.2");
  EXPECT_EQ(version.count(), 2);
  updater.onUpdateAvailable(std::nullopt);  // attended to
  EXPECT_FALSE(model.availableVersion());
  // The version is already empty, so the count stays at 3: 2.1, 2.2 and the first clearing.
  updater.onUpdateAvailable(std::nullopt);  // finished
  EXPECT_EQ(version.count(), 3);
}

TEST(UpdatesModelTest, SettingTheAutomaticCheckAlwaysWritesThrough) {
  CountingUpdater updater;
  UpdatesModel model(updater);
  QSignalSpy changed(&model, &UpdatesModel::checksAutomaticallyChanged);
  model.setChecksAutomatically(false);  // its current value
  EXPECT_EQ(updater.automaticWrites, 1);
  // Written but not announced, because the value did not change.
  EXPECT_EQ(changed.count(), 0);
  model.setChecksAutomatically(true);
  EXPECT_TRUE(updater.automatic);
  EXPECT_EQ(changed.count(), 1);
}

TEST(UpdatesModelTest, CheckStartsAManualCheck) {
  CountingUpdater updater;
  UpdatesModel model(updater);
  model.check();
  EXPECT_EQ(updater.checks, 1);
}

TEST(UpdatesModelTest, ReportsAfterTheModelIsGoneDoNothing) {
  CountingUpdater updater;
  // Builds the model and destroys it at once, while the updater lives on and can still report.
  std::make_unique<UpdatesModel>(updater).reset();
  updater.setCanCheck(false);
  updater.onUpdateAvailable("2.1");  // would touch a destroyed model
  // No value is compared; the test passes when both reports return normally.
  SUCCEED();
}

}  // namespace
}  // namespace tarnivox
