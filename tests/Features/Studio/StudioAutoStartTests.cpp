// The studio's reaction to display changes and its automatic start, on a virtual clock: a
// trigger display that flaps or comes back late, the wait for the restore to settle, the
// notices, a target that changes mode or goes away and comes back, and the auto-start settings.
#include <gmock/gmock.h>

#include "StudioDesk.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using State = StudioModel::State;
using Notice = StudioModel::AutoStartNotice;

class StudioAutoStartTest : public testing::StudioDesk {
 protected:
  // Auto-start on the wide monitor in any mode, not at launch.
  StudioModel& makeAutoStarting(bool atLaunch = false, std::optional<StudioLayout> layout = StudioLayout::three) {
    StudioAutoStart settings;
    settings.isEnabled = true;
    settings.atLaunch = atLaunch;
    settings.layout = layout;
    settings.triggers.emplace_back(DisplayIdentity(repository.hardwareKey(wide), display(wide).systemName(), false),
                                   std::vector<ModeCondition>{});
    defaults.setJsonData(StudioModel::autoStartKey, settings.toJson());
    return makeModel();
  }
  // Waits for the restore-settled work, start included.
  void settleRestore() {
    auto task = model->restoreSettled();
    clock.advance(settle + 1s);
    EXPECT_TRUE(task.isReady());
  }
};

TEST_F(StudioAutoStartTest, ATriggerBackAfterFiveSecondsStaysOffAfterTwelveItStartsOnceTheRestoreSettled) {
  auto& studio = makeAutoStarting();
  studio.displaysChanged(displaysWithout(wide));
  // Five seconds away counts as a flap: the display is taken as reconnected and the studio keeps
  // the state it had, which was off.
  clock.advance(5s);
  studio.displaysChanged(repository.displays());
  EXPECT_TRUE(logged("Studio auto-start: a trigger display reconnected, the studio was off before; leaving it off"));
  settleRestore();
  EXPECT_EQ(studio.state(), State::off);

  studio.displaysChanged(displaysWithout(wide));
  // Twelve seconds is long enough for the display to count as newly appeared, so its return asks
  // for a start.
  clock.advance(12s);
  studio.displaysChanged(repository.displays());
  EXPECT_TRUE(logged("Studio auto-start: " + display(wide).systemName() + " appeared; starting once the restore settled"));
  EXPECT_EQ(studio.state(), State::off);  // nothing before the restore has settled
  settleRestore();
  EXPECT_EQ(studio.state(), State::running);
  EXPECT_EQ(studio.layout(), StudioLayout::three);
  EXPECT_EQ(studio.autoStartNotice(), Notice::started(display(wide).name(), std::nullopt));
  // The notice of a start goes away by itself: it is still there after 14 more seconds and gone
  // one second later.
  clock.advance(14s);
  EXPECT_TRUE(studio.autoStartNotice());
  clock.advance(1s);
  EXPECT_FALSE(studio.autoStartNotice());
}

TEST_F(StudioAutoStartTest, AtLaunchATriggerAlreadyConnectedStartsTheStudio) {
  // The trigger is in the first list of displays the model gets, so it never appears later. The
  // start here rests on atLaunch being true.
  auto& studio = makeAutoStarting(true);
  EXPECT_EQ(studio.state(), State::off);
  settleRestore();
  EXPECT_EQ(studio.state(), State::running);
  // A second trigger seen while running only logs.
  studio.displaysChanged(displaysWithout(wide));
}

TEST_F(StudioAutoStartTest, WithoutCapturePermissionTheNoticeStaysAndNothingPrompts) {
  // Refused before the model is built, so the automatic start meets a missing permission on its
  // first attempt.
  compositor.permission.granted = false;
  auto& studio = makeAutoStarting(true);
  settleRestore();
  EXPECT_EQ(studio.state(), State::off);
  EXPECT_EQ(compositor.permission.requests, 0);
  EXPECT_EQ(studio.autoStartNotice(), Notice::needsPermission(display(wide).name()));
  EXPECT_TRUE(logged("Studio auto-start: no Screen Recording permission; not prompting from the background"));
  // A minute is well past the time after which a started notice goes, so this one has no time
  // limit and stays until it is dismissed.
  clock.advance(60s);
  EXPECT_EQ(studio.autoStartNotice(), Notice::needsPermission(display(wide).name()));
  studio.dismissAutoStartNotice();
  EXPECT_FALSE(studio.autoStartNotice());
}

TEST_F(StudioAutoStartTest, AnAutomaticRunGivesTheUsersLayoutAndTargetBackWhenItStops) {
  // The user's own choice is the layout two on display 3, while the automatic run uses the grid on
  // display 2. The two differ in both, so the checks after stop can tell a value given back from
  // one left over.
  defaults.setValue(StudioModel::layoutKey, PropertyValue(std::string("two")));
  auto& studio = makeAutoStarting(true, StudioLayout::grid);
  studio.select(display(side));
  settleRestore();
  ASSERT_EQ(studio.state(), State::running);
  EXPECT_EQ(studio.activeTarget(), wide);
  EXPECT_EQ(studio.layout(), StudioLayout::grid);
  studio.stop();
  EXPECT_EQ(studio.layout(), StudioLayout::two);
  // The store is checked as well as the model: a run's layout or target left there would replace
  // the user's choice in the next model built over it.
  EXPECT_EQ(defaults.stringValue(StudioModel::layoutKey), "two");
  EXPECT_EQ(studio.target()->id(), side);
  EXPECT_EQ(defaults.stringValue(StudioModel::targetKey), repository.hardwareKey(side));
}

TEST_F(StudioAutoStartTest, ARefusedAutomaticStartLeavesLayoutAndTargetAsTheyWere) {
  auto& studio = makeAutoStarting(true, StudioLayout::grid);
  studio.select(display(side));
  // The class has to be missing before the bridge below is made over the desk. The model is then
  // built by hand, since makeModel would use the fixture's own bridge, and it reads the auto-start
  // settings already stored above.
  desk.setMissing("CGVirtualDisplayMode");
  CGVirtualDisplayBridge unsupported(desk);
  StudioModel refusing(unsupported, arrangement, repository, compositor, dock, defaults, clock, settle);
  refusing.select(display(side));
  refusing.displaysChanged(repository.displays());
  auto task = refusing.restoreSettled();
  // The clock has not moved since restoreSettled was called, so the start was refused without
  // waiting for anything.
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(refusing.lastError(), QStringLiteral("Виртуальные экраны в этом сеансе недоступны"));
  EXPECT_EQ(refusing.layout(), StudioLayout::two);
  EXPECT_EQ(refusing.target()->id(), side);
}

TEST_F(StudioAutoStartTest, AUserRunThatChangesModeStopsAndRestartsOnceTheRestoreSettled) {
  auto& studio = makeModel();
  auto task = startRunning();
  // startRunning leaves the wait for the Dock still ahead; 20 s let it end, so the mode changes
  // below meet a studio that has fully started.
  clock.advance(20s);
  // A refresh-rate change alone stops nothing.
  repository.apply(repository.modes(wide)[2], wide);
  studio.displaysChanged(repository.displays());
  EXPECT_EQ(studio.state(), State::running);

  // This mode is 3840 × 1080 in place of 5120 × 1440. The size differs, so tiles laid out for the
  // old one no longer fit and the studio stops, to start again after the restore.
  repository.apply(repository.modes(wide)[1], wide);
  studio.displaysChanged(repository.displays());
  EXPECT_EQ(studio.state(), State::off);
  EXPECT_TRUE(logged(
      "Studio target 2 changed its mode or mirrors another display; the tiles no longer fit, stopping"));
  EXPECT_TRUE(logged("Studio: restarting on " + display(wide).name() + " in its new mode once the restore settled"));
  settleRestore();
  EXPECT_EQ(studio.state(), State::running);
  // The height follows from the 1080 points of the new mode and not from the old 1440, which shows
  // that the restart measured the display again.
  EXPECT_EQ(compositor.tiles[0].frame.size.height, 1080 - 24);
}

TEST_F(StudioAutoStartTest, ALostTargetBackWithinTenSecondsRestartsLaterItIsForgotten) {
  auto& studio = makeModel();
  struct Case {
    Duration away;
    State after;
  };
  // The limit lies at ten seconds: after 4 s the lost target is still remembered and the run is
  // taken up again, after 11 s it is not.
  for (const auto& c : {Case{4s, State::running}, Case{11s, State::off}}) {
    SCOPED_TRACE(std::to_string(std::chrono::duration_cast<std::chrono::seconds>(c.away).count()));
    auto task = startRunning();
    clock.advance(30s);
    studio.displaysChanged(displaysWithout(wide));
    ASSERT_EQ(studio.state(), State::off);
    clock.advance(c.away);
    studio.displaysChanged(repository.displays());
    // Done in both cases, so the studio staying off after 11 s is not for want of a settled
    // restore. No auto-start settings are stored in this test, so a restart can come only from the
    // remembered run.
    settleRestore();
    EXPECT_EQ(studio.state(), c.after);
    // Puts the studio back to off, so the next case starts from the same state.
    studio.stop();
  }
}

TEST_F(StudioAutoStartTest, TurningAutoStartOnAddsTheTargetAsTheFirstTrigger) {
  auto& studio = makeModel();
  studio.select(display(side));
  StudioAutoStart on = studio.autoStart();
  on.isEnabled = true;
  // The settings are handed over with no triggers. The model itself adds the selected target, with
  // no mode conditions, so that an enabled auto-start has something to react to.
  studio.setAutoStart(on);
  ASSERT_EQ(studio.autoStart().triggers.size(), 1u);
  EXPECT_EQ(studio.autoStart().triggers[0].display.hardwareKey, repository.hardwareKey(side));
  EXPECT_TRUE(studio.autoStart().triggers[0].modes.empty());
  // The stored form must read back as the same settings, the added trigger included.
  EXPECT_EQ(StudioAutoStart::fromJson(*defaults.jsonData(StudioModel::autoStartKey)), studio.autoStart());

  // Toggling twice gives the list back; conditions of a trigger not in the list change nothing.
  const auto before = studio.autoStart();
  studio.toggleTrigger(display(wide));
  EXPECT_EQ(studio.autoStart().triggers.size(), 2u);
  studio.toggleTrigger(display(wide));
  EXPECT_EQ(studio.autoStart(), before);
  studio.setModes({ModeCondition::resolution(5120, 1440)},
                  StudioAutoStart::Trigger(DisplayIdentity("0-0-0", "x", false), {}));
  EXPECT_EQ(studio.autoStart(), before);
  studio.setModes({ModeCondition::resolution(2560, 1440)}, before.triggers[0]);
  EXPECT_EQ(studio.autoStart().triggers[0].modes.size(), 1u);

  // Only the built-in panel connected: no trigger is added.
  auto& alone = makeModel();
  // makeModel has replaced the fixture's model and destroyed the earlier one, so studio must not
  // be used from here on.
  alone.displaysChanged({display(builtIn)});
  // The store still holds the trigger from the first half, and the new model starts from it.
  // Setting empty settings first makes sure that a trigger found at the end was added by the
  // enabling below.
  alone.setAutoStart(StudioAutoStart());
  StudioAutoStart plain;
  plain.isEnabled = true;
  alone.setAutoStart(plain);
  EXPECT_TRUE(alone.autoStart().triggers.empty());
}

}  // namespace
}  // namespace tarnivox
