/*
 * Checks when a model takes the brightness and volume keys: its choice must be on and the source
 * must be trusted. setEnabled applies a change at once, while the loop started by run looks again
 * at intervals of the virtual clock and so notices a permission given or withdrawn. Where the
 * system shows no HUD, the choice counts as on whatever is stored. Tests that depend on a stored
 * choice must write it before they build the model.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

class MediaKeysModelTest : public ::testing::Test {
 protected:
  // A system that shows a HUD of its own, so that the choice is the user's.
  MediaKeysModelTest() { source.systemHUD = true; }
  // The handler records the press and returns true, which the source reports back as a key that
  // was taken.
  std::unique_ptr<MediaKeysModel> makeModel() {
    return std::make_unique<MediaKeysModel>(source, defaults, clock, [this](const BrightnessKeyPress& press) {
      brightnessPresses.push_back(press);
      return true;
    });
  }
  // Runs the model's loop; it ends at its next wake-up once the slot is cancelled.
  void startRunning(MediaKeysModel& model) { running = model.run(slot.replace()); }
  // Cancelling comes first: the advance wakes the loop, which then finds its slot cancelled and
  // ends instead of waiting again. The test's model was a local of the body and is already gone,
  // so that wake-up must not use it.
  void TearDown() override {
    slot.cancel();
    clock.advance(MediaKeysModel::passInterval);
  }

  testing::FakeMediaKeySource source;
  MemorySettingsStore defaults;
  VirtualClock clock;
  std::vector<BrightnessKeyPress> brightnessPresses;
  TaskSlot slot;
  std::optional<QCoro::Task<>> running;
};

// The grant is noted only where settings of an earlier version show that there was one: a
// first start ever has nothing earlier to speak of.
TEST_F(MediaKeysModelTest, TheFirstLaunchStoresTheChoiceOffAndNotesAnEarlierGrantOnlyAfterAnEarlierVersion) {
  struct Case {
    bool trusted;
    bool earlierSettings;
    std::size_t notes;
  };
  for (const auto& c : {Case{false, false, 0}, Case{true, false, 0}, Case{false, true, 0}, Case{true, true, 1}}) {
    SCOPED_TRACE(::testing::Message() << "trusted " << c.trusted << ", earlier settings " << c.earlierSettings);
    MemorySettingsStore fresh;
    // One unrelated stored key is enough to count as settings of an earlier version.
    if (c.earlierSettings) fresh.setValue("showsMenuBarIcon", PropertyValue(true));
    source.trusted = c.trusted;
    ScopedLogCapture log;
    MediaKeysModel model(source, fresh, clock, [](const BrightnessKeyPress&) { return true; });
    EXPECT_FALSE(model.isEnabled());
    EXPECT_EQ(fresh.value("customKeyHUD"), PropertyValue(false));
    EXPECT_EQ(log.messages("MediaKeys").size(), c.notes);
    // The first model has stored the choice, so this one no longer sees a first launch and adds no
    // second note.
    MediaKeysModel again(source, fresh, clock, [](const BrightnessKeyPress&) { return true; });
    EXPECT_EQ(log.messages("MediaKeys").size(), c.notes);
  }
}

TEST_F(MediaKeysModelTest, WithoutAccessibilityItStaysInactiveAndStartsAtTheNextPassAfterTheGrant) {
  source.trusted = false;
  defaults.setValue("customKeyHUD", PropertyValue(true));
  auto model = makeModel();
  startRunning(*model);
  EXPECT_FALSE(model->isActive());
  clock.advance(2s);
  EXPECT_FALSE(model->isActive());
  source.trusted = true;
  // The grant comes right after the pass at 2 s. At 3.999 s the model is still inactive, and the
  // last millisecond brings the pass at 4 s that starts it.
  clock.advance(2s - 1ms);
  EXPECT_FALSE(model->isActive());
  clock.advance(1ms);
  EXPECT_TRUE(model->isActive());
  EXPECT_TRUE(source.pressBrightness({true, false, {1}}));
  EXPECT_EQ(brightnessPresses.size(), 1u);
}

TEST_F(MediaKeysModelTest, AWithdrawnPermissionStopsTheTapAtTheNextPass) {
  defaults.setValue("customKeyHUD", PropertyValue(true));
  auto model = makeModel();
  startRunning(*model);
  // No time has passed yet, so the loop must make its first pass as soon as it is started.
  ASSERT_TRUE(model->isActive());
  source.trusted = false;
  clock.advance(2s);
  EXPECT_FALSE(model->isActive());
  EXPECT_FALSE(source.installed);
}

TEST_F(MediaKeysModelTest, TurningTheChoiceOffStopsAtOnceAndEverySetWritesAndReconciles) {
  auto model = makeModel();
  model->setEnabled(true);
  EXPECT_TRUE(model->isActive());
  // Removing the key behind the model's back shows that a second true is written again, not
  // skipped as unchanged.
  defaults.remove("customKeyHUD");
  model->setEnabled(true);
  EXPECT_EQ(defaults.value("customKeyHUD"), PropertyValue(true));
  // No loop runs in this test, so the tap must be stopped by the call itself.
  model->setEnabled(false);
  EXPECT_FALSE(model->isActive());
  EXPECT_FALSE(source.installed);
}

TEST_F(MediaKeysModelTest, VolumeKeysPassWithoutAHandlerAndReachItWhenSet) {
  auto model = makeModel();
  model->setEnabled(true);
  const VolumeKeyPress press{VolumeKeyPress::Key::up, false, false};
  // A result of false means the press was not taken and is left to the system.
  EXPECT_FALSE(source.pressVolume(press));
  std::vector<VolumeKeyPress> volume;
  model->onVolumePress = [&](const VolumeKeyPress& p) {
    volume.push_back(p);
    return true;
  };
  EXPECT_TRUE(source.pressVolume(press));
  EXPECT_EQ(volume.size(), 1u);
  // The source outlives the model here. Marking it installed again imitates a tap that still
  // delivers, and the press must then come back untaken without reaching the destroyed model.
  model.reset();
  source.installed = true;
  EXPECT_FALSE(source.pressVolume(press));  // the model is gone
}

TEST_F(MediaKeysModelTest, WithoutASystemHUDTheKeyHUDIsOnWhateverIsStoredAndTheStoredChoiceIsKept) {
  source.systemHUD = false;
  for (const std::optional<bool> stored : {std::optional<bool>(), std::optional(false), std::optional(true)}) {
    SCOPED_TRACE(stored ? (*stored ? "true stored" : "false stored") : "nothing stored");
    MemorySettingsStore store;
    if (stored) store.setValue("customKeyHUD", PropertyValue(*stored));
    ScopedLogCapture log;
    MediaKeysModel model(source, store, clock, [](const BrightnessKeyPress&) { return true; });
    EXPECT_FALSE(model.offersSystemHUD());
    EXPECT_TRUE(model.isEnabled());
    // The store must be exactly as it was before. In particular a missing choice stays missing,
    // whereas with a system HUD the first launch writes false.
    EXPECT_EQ(store.value("customKeyHUD"), stored ? std::optional(PropertyValue(*stored)) : std::nullopt);
    EXPECT_TRUE(log.messages("MediaKeys").empty());
    // Being enabled does not yet start the tap; that takes a reconcile.
    model.reconcile();
    EXPECT_TRUE(model.isActive());
    // Choosing the system's HUD anyway keeps ours: there is no other.
    model.setEnabled(false);
    EXPECT_TRUE(model.isEnabled());
    EXPECT_TRUE(model.isActive());
    model.setEnabled(true);
  }
}

TEST_F(MediaKeysModelTest, ThePermissionRequestGoesToTheSource) {
  auto model = makeModel();
  model->requestPermission();
  EXPECT_EQ(source.trustRequests, 1);
}

}  // namespace
}  // namespace tarnivox
