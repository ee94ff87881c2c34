// Remembered configurations over the desk: a returning set of displays gets its arrangement and
// modes back with an undo notice; the application's own changes, failures, the switch and the
// studio's pause hold a restore back.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "../ProtectConfiguration/TopologyDesk.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// Start-up in SetUp() runs one full settle, so each test body begins with `settled` at 1, both
// displays remembered with the monitor at (1512, 0), and no restore shown.
class RestoreModelTest : public testing::TopologyDesk {
 protected:
  // The 1500 ms is the settle delay, which changeAndSettle() and the tests repeat as a literal:
  // change it here and their clock steps no longer meet the moment the model acts.
  RestoreModel model{repository, arrangement, defaults, clock, 1500ms, 3s};
  int settled = 0;
  int restoredRuns = 0;

  // The hooks are set before the first settle so that it is counted too; the expected totals in
  // the tests include it.
  void SetUp() override {
    model.onSettled = [this] { ++settled; };
    model.onRestored = [this] { ++restoredRuns; };
    // Start-up: both displays appear and, seen for the first time, are remembered.
    changeAndSettle();
  }
  // The model acts only once the delay has run out, so its work happens inside advance(), before
  // this returns.
  void changeAndSettle() {
    model.displaysChanged();
    clock.advance(1500ms);
  }
  // The monitor leaves, and comes back under its id on the left of the panel.
  void unplugAndBringBackOnTheLeft() {
    // The panel has to settle alone first: the model must see a set without the monitor for its
    // return to count as an appearance. The last displaysChanged() starts the delay but does not
    // run it, so each test can act before the restore or stop just short of it.
    setOnline(monitor, false);
    changeAndSettle();
    setOnline(monitor, true);
    edit(monitor, [](Desk::Display& display) { display.origin = {-1920, 0}; });
    model.displaysChanged();
  }
  // The origin the remembered profile of both displays holds for the monitor.
  Json rememberedMonitorOrigin() const {
    // The profile of the panel alone has no member with the monitor's key, so the search passes
    // over it and finds the one for both displays. With no such member the result is null, which
    // equals no origin, so a comparison fails.
    const auto remembered = stored(RestoreModel::profilesKey);
    for (const auto& profile : remembered["profiles"])
      for (const auto& member : profile["members"])
        if (member["identity"]["hardwareKey"] == monitorKey) return member["origin"];
    return nullptr;
  }
  // An arrangement writes one "begin" line to the desk's journal, so this counts attempts to move
  // displays.
  std::size_t transactions() const { return journalCount("begin"); }
};

TEST_F(RestoreModelTest, AReturningMonitorGoesBackToTheRightAndUndoPutsItLeftAgain) {
  EXPECT_EQ(logCount("Restore", "Restore: no profile for this display set yet; remembering it"), 1u);
  unplugAndBringBackOnTheLeft();
  desk.clearJournal();
  // 1400 ms is 100 ms short of the delay, so nothing may have moved yet; the next 100 ms reach
  // 1500 ms exactly and the single transaction runs.
  clock.advance(1400ms);
  EXPECT_EQ(transactions(), 0u);
  clock.advance(100ms);
  EXPECT_EQ(transactions(), 1u);
  EXPECT_EQ(frame(monitor).origin, (Point{1512, 0}));
  EXPECT_EQ(logCount("Restore", "Restore: arrange 2 displays"), 1u);
  ASSERT_TRUE(model.restored());
  // Only the position differed, so the summary names the arrangement and no mode.
  EXPECT_EQ(model.restored()->summary, "расположение");
  EXPECT_EQ(restoredRuns, 1);

  // Ten seconds is still within the notice's time, so the undo is available.
  clock.advance(10s);
  model.undo();
  EXPECT_FALSE(model.restored());
  EXPECT_EQ(frame(monitor).origin, (Point{-1920, 0}));
  EXPECT_EQ(logCount("Restore", "Restore: undoing the last restore"), 1u);
  // The undo is written to the remembered profile as well; if it were not, the next return of the
  // monitor would move it to the right again.
  EXPECT_EQ(rememberedMonitorOrigin(), Json::array({-1920.0, 0.0}));
  // The hook runs for the undo as it did for the restore, hence 2.
  EXPECT_EQ(restoredRuns, 2);
}

TEST_F(RestoreModelTest, AChangeOfTheApplicationJustBeforeSkipsTheRestore) {
  unplugAndBringBackOnTheLeft();
  // Called within the settle delay, snapshot() plays a change made through the application. It
  // cancels the restore that was due and makes the present arrangement, with the monitor at -1920,
  // the remembered one.
  model.snapshot();
  desk.clearJournal();
  clock.advance(1500ms);
  EXPECT_EQ(transactions(), 0u);
  EXPECT_EQ(logCount("Restore", "Restore: skipped, the configuration was changed through the app meanwhile"), 1u);
  EXPECT_FALSE(model.restored());
  EXPECT_EQ(rememberedMonitorOrigin(), Json::array({-1920.0, 0.0}));
}

TEST_F(RestoreModelTest, TheNoticeGoesAfterFifteenSecondsAndUndoThenDoesNothing) {
  unplugAndBringBackOnTheLeft();
  clock.advance(1500ms);
  // The spy is made after the restore, so the one signal it counts is the notice going.
  QSignalSpy changed(&model, &RestoreModel::restoredChanged);
  clock.advance(RestoreModel::noticeDuration - 1ms);
  EXPECT_TRUE(model.restored());
  clock.advance(1ms);
  EXPECT_FALSE(model.restored());
  EXPECT_EQ(changed.count(), 1);
  // With the notice gone there is nothing left to undo, so the monitor stays where the restore put
  // it.
  model.undo();
  EXPECT_EQ(frame(monitor).origin, (Point{1512, 0}));
}

TEST_F(RestoreModelTest, ModesComeBackExceptOnFrozenDisplays) {
  setOnline(monitor, false);
  changeAndSettle();
  setOnline(monitor, true);
  edit(monitor, [](Desk::Display& display) { display.currentMode = 11; });
  // The monitor returns in mode 11 but is frozen, so its mode is left out of the comparison and
  // the set counts as matching. That settle then captures mode 11 as the remembered one, which the
  // second half relies on.
  model.frozen = [] { return std::set<DisplayID>{monitor}; };
  changeAndSettle();
  EXPECT_EQ(deskDisplay(monitor).currentMode, 11);
  EXPECT_EQ(logCount("Restore", "Restore: the display set already matches its profile"), 1u);

  setOnline(monitor, false);
  changeAndSettle();
  setOnline(monitor, true);
  // Now nothing is frozen and the monitor returns in mode 12, 1920 × 1080 at 50 Hz, so the model
  // switches it to the captured mode 11, 2560 × 1440 at 60 Hz.
  edit(monitor, [](Desk::Display& display) { display.currentMode = 12; });
  model.frozen = [] { return std::set<DisplayID>(); };
  changeAndSettle();
  EXPECT_EQ(deskDisplay(monitor).currentMode, 11);  // the remembered mode is the one captured last
  EXPECT_EQ(logCount("Restore", "Restore: mode 2560×1440 @ 60.0 Hz on display 2"), 1u);
  EXPECT_EQ(model.restored()->summary, "разрешение");
}

TEST_F(RestoreModelTest, AFailedRestoreShowsNothingAndKeepsTheRememberedProfile) {
  const auto remembered = stored(RestoreModel::profilesKey);
  unplugAndBringBackOnTheLeft();
  // The failure comes at the last step of the transaction, so the model has already decided to
  // restore when it learns that nothing came of it.
  desk.failStep(ConfigurationStep::complete, 1001);
  clock.advance(1500ms);
  EXPECT_FALSE(model.restored());
  EXPECT_EQ(restoredRuns, 0);
  // Searching from position 0 only makes rfind() a test of the prefix; the reason that follows the
  // colon is not compared.
  EXPECT_EQ(log.messages("Restore").back().rfind("Restore: failed to arrange 2 displays: ", 0), 0u);
  changeAndSettle();  // no appearance: the half-restored state is not remembered
  EXPECT_EQ(rememberedMonitorOrigin(), Json::array({1512.0, 0.0}));
  // Start-up, the monitor leaving, the failed restore and the last change make 4: a failure does
  // not keep the settle hook from running.
  EXPECT_EQ(settled, 4);
}

TEST_F(RestoreModelTest, SwitchedOffOrPausedNothingIsRememberedOrRestoredButTheSettleHookRuns) {
  // The one flag drives both cases: false stores the switch as off with no pause, true stores it
  // as on with the pause in force. Either alone must be enough to stop the model.
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    // First switched off, then on but paused.
    defaults.setValue(RestoreModel::enabledKey, PropertyValue(paused));
    model.isPaused = [paused] { return paused; };
    const auto before = stored(RestoreModel::profilesKey);
    const int settles = settled;
    unplugAndBringBackOnTheLeft();
    clock.advance(1500ms);
    EXPECT_EQ(frame(monitor).origin, (Point{-1920, 0}));
    EXPECT_EQ(stored(RestoreModel::profilesKey), before);
    // Two settles in each pass, the monitor leaving and coming back.
    EXPECT_EQ(settled, settles + 2);
    // Puts the monitor back on the right by hand, since no restore did, so the second pass starts
    // from the same desk.
    edit(monitor, [](Desk::Display& display) { display.origin = {1512, 0}; });
  }
}

TEST_F(RestoreModelTest, TheSwitchReadsOnWhenAbsentOrNotABoolean) {
  EXPECT_TRUE(model.isEnabled());
  // The text "no" is not read as off: a value of another type counts as absent, and absent means
  // on.
  defaults.setValue(RestoreModel::enabledKey, PropertyValue(std::string("no")));
  EXPECT_TRUE(model.isEnabled());
  defaults.setValue(RestoreModel::enabledKey, PropertyValue(false));
  EXPECT_FALSE(model.isEnabled());
}

TEST_F(RestoreModelTest, ABurstCountsTheAppearanceOfItsFirstChange) {
  setOnline(monitor, false);
  changeAndSettle();
  setOnline(monitor, true);
  edit(monitor, [](Desk::Display& display) { display.origin = {-1920, 0}; });
  model.displaysChanged();
  // The second change restarts the delay at 1 s, so at 2 s only 1 s of quiet has passed and
  // nothing is restored; at 2.5 s the full 1500 ms has. The restore still happens because the
  // appearance seen at 0 s is kept through the later change.
  clock.advance(1s);
  model.displaysChanged();  // nothing new appeared in this one
  clock.advance(1s);
  EXPECT_FALSE(model.restored());
  clock.advance(500ms);
  EXPECT_TRUE(model.restored());
}

TEST_F(RestoreModelTest, StoredProfilesThatDoNotReadLeaveNone) {
  // This is valid JSON of the wrong shape, a number where the list belongs. A second model is made
  // to read it, because the fixture's own was built before the text was stored.
  store(RestoreModel::profilesKey, R"({"profiles": 3})");
  RestoreModel reread(repository, arrangement, defaults, clock, 1500ms, 3s);
  EXPECT_TRUE(reread.profiles().profiles.empty());
}

}  // namespace
}  // namespace tarnivox
