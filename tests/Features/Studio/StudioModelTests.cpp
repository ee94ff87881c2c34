// The studio model over the desk: choosing the target, the stored settings, starting and
// stopping, the quick-stop guard, failures while starting, the main tile, the compositor's
// failure hook and turning the other displays off.
#include <gmock/gmock.h>

#include "StudioDesk.hpp"
#include "Entities/Services/Studio/StudioCompositor.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using State = StudioModel::State;

// Adds nothing to the desk; it gives these cases a suite name of their own, apart from the start
// failures further down.
class StudioModelTest : public testing::StudioDesk {};

TEST_F(StudioModelTest, TheTargetIsTheRememberedDisplayElseTheWidestExternalOne) {
  auto& studio = makeModel();
  EXPECT_EQ(studio.target()->id(), wide);  // 5120 × 1440 beats 2560 × 1440; the panel never wins
  EXPECT_EQ(studio.targetMode()->pixelWidth, 5120);
  // Only the built-in panel online: no target.
  studio.displaysChanged({display(builtIn)});
  EXPECT_FALSE(studio.target());

  // A stored hardware key in the older form names the display.
  defaults.setValue(StudioModel::targetKey, PropertyValue(repository.hardwareKey(side)));
  auto& reread = makeModel();
  EXPECT_EQ(reread.target()->id(), side);
  // A chosen display is remembered with its identity, also the built-in panel.
  reread.select(display(builtIn));
  EXPECT_EQ(reread.target()->id(), builtIn);
  // Selecting writes both forms, the JSON identity and the older plain hardware key, so a reader
  // of either finds the same display.
  const Json stored = *defaults.jsonData(StudioModel::targetDisplayKey);
  EXPECT_EQ(stored["hardwareKey"], repository.hardwareKey(builtIn));
  EXPECT_EQ(defaults.stringValue(StudioModel::targetKey), repository.hardwareKey(builtIn));
}

TEST_F(StudioModelTest, StoredSettingsReadBackAndFallBack) {
  struct Case {
    const char* stored;
    StudioLayout layout;
  };
  // Layout names are matched with their case: "Three" is not "three" and falls back to two tiles.
  for (const auto& c : {Case{"three", StudioLayout::three}, Case{"grid", StudioLayout::grid},
                        Case{"Three", StudioLayout::two}, Case{"", StudioLayout::two}}) {
    SCOPED_TRACE(c.stored);
    defaults.setValue(StudioModel::layoutKey, PropertyValue(std::string(c.stored)));
    EXPECT_EQ(makeModel().layout(), c.layout);
  }
  // Entries are judged one by one. "four" is no layout name and the grid's "3" is a string instead
  // of an integer, so both are dropped while the entry for two survives.
  defaults.setValue(StudioModel::mainTileKey,
                    PropertyValue(PropertyDictionary{{"two", PropertyValue(std::int64_t{1})},
                                                     {"four", PropertyValue(std::int64_t{2})},
                                                     {"grid", PropertyValue(std::string("3"))}}));
  defaults.setValue(StudioModel::autoStartKey, PropertyValue(Bytes{'{', 'x'}));
  auto& studio = makeModel();
  EXPECT_EQ(studio.mainChoices(), (std::map<StudioLayout, int>{{StudioLayout::two, 1}}));
  EXPECT_EQ(studio.autoStart(), StudioAutoStart());  // damaged: off, no triggers, at launch, no layout
  EXPECT_TRUE(studio.autoStart().atLaunch);
}

TEST_F(StudioModelTest, StartsThreeTilesOnTheWideMonitorAndStopUndoesEverything) {
  defaults.setValue(StudioModel::layoutKey, PropertyValue(std::string("three")));
  defaults.setValue(StudioModel::limit60HzKey, PropertyValue(true));
  auto& studio = makeModel();
  EXPECT_EQ(studio.layout(), StudioLayout::three);
  const Point wideBefore = origin(wide);
  const Point sideBefore = origin(side);
  // Both hooks write to one list, which shows their order and also that turnOn is not called when
  // no display was turned off.
  std::vector<std::string> calls;
  studio.onStopped = [&] { calls.push_back("stopped"); };
  studio.turnOn = [&](const std::vector<DisplayID>&) { calls.push_back("turn on"); };

  // The tiles are created within the call itself; everything after that waits for the clock, so
  // the starting state can be inspected here.
  auto task = studio.start();
  EXPECT_EQ(studio.state(), State::starting);
  EXPECT_EQ(virtualDisplays().size(), 3u);
  EXPECT_EQ(studio.tiles().size(), 3u);
  EXPECT_FALSE(compositor.running);  // not before the tiles have settled
  clock.advance(settle);
  ASSERT_EQ(studio.state(), State::running);
  EXPECT_EQ(compositor.target, wide);
  EXPECT_EQ(compositor.tiles.size(), 3u);
  // The cap brings the 120 Hz of the monitor's mode down to 60.
  EXPECT_EQ(compositor.refreshRate, 60);
  EXPECT_EQ(studio.coveredDisplay(), wide);
  EXPECT_EQ(studio.activeTarget(), wide);
  EXPECT_TRUE(logged("Studio running: 3 tiles on display 2 (window on 2)"));
  for (const auto tile : virtualDisplays()) EXPECT_EQ(desk.snapshot().display(tile)->model, 21332u);
  // The main tile (the middle one, with the Dock at the bottom) is at the origin.
  EXPECT_TRUE(lastPutAtOrigin(compositor.tiles[1].source));
  // The Dock step has a wait of its own after the studio is running: no move yet at this point,
  // one move a second later.
  EXPECT_TRUE(dock.moves.empty());
  clock.advance(1s);
  EXPECT_EQ(dock.moves, std::vector<bool>{false});
  EXPECT_TRUE(task.isReady());

  studio.stop();
  EXPECT_EQ(studio.state(), State::off);
  EXPECT_TRUE(virtualDisplays().empty());
  EXPECT_TRUE(studio.tiles().empty());
  EXPECT_FALSE(studio.coveredDisplay());
  // The tiles had pushed the real displays from their places, the main tile taking the origin, so
  // stop must restore the origins saved before the start.
  EXPECT_EQ(origin(wide), wideBefore);
  EXPECT_EQ(origin(side), sideBefore);
  EXPECT_EQ(calls, std::vector<std::string>{"stopped"});  // nothing was turned off
  EXPECT_EQ(compositor.stops, 1);
  clock.advance(1s);
  EXPECT_EQ(dock.moves, (std::vector<bool>{false, true}));  // only when left on no display
}

TEST_F(StudioModelTest, TheTileRateFollowsTheModeAndTheCap) {
  struct Case {
    const char* name;
    bool cap;
    double expected;
  };
  // The fixture's stored settings are shared by both passes, so each sets the cap explicitly
  // instead of relying on a default.
  for (const auto& c : {Case{"120 Hz", false, 120}, Case{"capped", true, 60}}) {
    SCOPED_TRACE(c.name);
    auto& studio = makeModel();
    studio.setLimitsTo60Hz(c.cap);
    auto task = startRunning();
    EXPECT_EQ(compositor.refreshRate, c.expected);
    studio.stop();
  }
}

TEST_F(StudioModelTest, StartRefusesWithoutSupportTargetOrPermission) {
  auto& studio = makeModel();
  compositor.permission.granted = false;
  compositor.permission.grantsOnRequest = false;
  auto denied = studio.start();
  // A missing permission is a state of its own, not an error, and no tiles are created for it.
  // Calling stop leaves that state.
  EXPECT_EQ(studio.state(), State::needsPermission);
  EXPECT_FALSE(studio.lastError());
  EXPECT_TRUE(virtualDisplays().empty());
  studio.stop();
  EXPECT_EQ(studio.state(), State::off);

  compositor.permission.grantsOnRequest = true;
  // Permission would now be granted on request, which leaves the missing target as the reason for
  // the refusal.
  studio.displaysChanged({display(builtIn)});
  auto noTarget = studio.start();
  EXPECT_EQ(studio.state(), State::off);
  EXPECT_EQ(studio.lastError(), QStringLiteral("Выберите экран для «Студии»"));

  desk.setMissing("CGVirtualDisplay");
  // The second model needs its own bridge, built after the class is marked as missing. The bridge
  // is declared first and so outlives the model that uses it.
  CGVirtualDisplayBridge unsupported(desk);
  StudioModel other(unsupported, arrangement, repository, compositor, dock, defaults, clock, settle);
  // A new model learns of the displays through this call. With a target available, the refusal
  // comes from the missing support alone.
  other.displaysChanged(repository.displays());
  auto refused = other.start();
  EXPECT_EQ(other.lastError(), QStringLiteral("Виртуальные экраны в этом сеансе недоступны"));
}

TEST_F(StudioModelTest, TwoQuickStopsWithinAMinuteRefuseTheNextStart) {
  auto& studio = makeModel();
  // Runs the studio for `length`, counted from the start: startRunning has already used up the
  // settle wait, hence the subtraction. The display is then put back so that the next start has a
  // target. A failed ASSERT leaves only this lambda, not the test.
  const auto runThenLoseTarget = [&](Duration length) {
    auto task = startRunning();
    ASSERT_EQ(studio.state(), State::running);
    clock.advance(length - settle);
    studio.displaysChanged(displaysWithout(wide));
    EXPECT_EQ(studio.state(), State::off);
    studio.displaysChanged(repository.displays());
    clock.advance(1s);  // past the Dock wait of the stopped run
  };
  runThenLoseTarget(3s);
  // The lambda ends with a one-second advance, so the stop itself happened a second ago.
  const Instant firstStop = clock.monotonicNow() - 1s;
  runThenLoseTarget(5s);
  EXPECT_TRUE(logged("Studio target 2 went offline; stopping"));

  auto refused = studio.start();
  EXPECT_EQ(studio.state(), State::off);
  EXPECT_EQ(studio.lastError(), QStringLiteral("«Студия» не запустилась: экран менял режим при каждом запуске"));
  EXPECT_TRUE(logged("Studio start refused: its target changed right after each of the last starts"));
  EXPECT_TRUE(virtualDisplays().empty());

  // With the first start at 0 s, the stops fall at 3 s and 9 s. The clock now goes to 64 s: the
  // first stop is 61 s old and no longer counts, the second is 55 s old and still does, but one
  // alone does not block a start.
  clock.advance(firstStop + 61s - clock.monotonicNow());
  auto allowed = startRunning();
  EXPECT_EQ(studio.state(), State::running);
  EXPECT_FALSE(studio.lastError());
}

TEST_F(StudioModelTest, StopsByTheUserOrOfLongRunsNeverCount) {
  auto& studio = makeModel();
  // Three stops exceed the two that would block a start, but the user asked for them.
  for (int i = 0; i < 3; ++i) {
    auto task = startRunning();
    studio.stop();
  }
  for (int i = 0; i < 2; ++i) {
    auto task = startRunning();
    // Here the target is lost as in the guarded case, but after more than 11 s of running; the 5 s
    // run above was still short enough to count.
    clock.advance(11s);
    studio.displaysChanged(displaysWithout(wide));
    studio.displaysChanged(repository.displays());
  }
  auto task = startRunning();
  EXPECT_EQ(studio.state(), State::running);
}

TEST_F(StudioModelTest, AStopDuringTheSettleWaitEndsTheStartSilently) {
  auto& studio = makeModel();
  auto task = studio.start();
  studio.stop();
  EXPECT_TRUE(virtualDisplays().empty());
  // Goes past the settle wait, so a start that missed the stop would wake up here and launch the
  // compositor.
  clock.advance(2s);
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(studio.state(), State::off);
  EXPECT_FALSE(studio.lastError());
  EXPECT_FALSE(compositor.running);
  EXPECT_EQ(dock.moves, std::vector<bool>{true});  // the stop's check only
}

TEST_F(StudioModelTest, CompositorFailureStopsOnlyARunningStudio) {
  auto& studio = makeModel();
  // With the studio off, a report from the compositor is ignored and leaves no error for the user
  // to see.
  compositor.failWhileRunning("stream stopped");
  EXPECT_FALSE(studio.lastError());
  auto task = startRunning();
  compositor.failWhileRunning("stream stopped");
  EXPECT_EQ(studio.state(), State::off);
  EXPECT_EQ(studio.lastError(), QStringLiteral("Студия остановлена: stream stopped"));
  EXPECT_TRUE(virtualDisplays().empty());
  EXPECT_TRUE(logged("Studio capture failed: stream stopped"));
}

TEST_F(StudioModelTest, TurnsTheOtherDisplaysOffWhileRunningAndBackOnAtStop) {
  auto& studio = makeModel();
  std::vector<std::string> calls;
  studio.turnOff = [&](const std::vector<Display>& displays) {
    for (const auto& d : displays) calls.push_back("off " + std::to_string(d.id()));
  };
  studio.turnOn = [&](const std::vector<DisplayID>& ids) {
    std::string line = "on";
    for (const auto id : ids) line += " " + std::to_string(id);
    calls.push_back(line);
  };
  studio.onStopped = [&] { calls.push_back("stopped"); };
  studio.setTurnsOffOthers(true);  // off: only stored
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(defaults.boolValue(StudioModel::turnOffOthersKey));
  // Switched off again so that the following start can show that it leaves the other displays on.
  studio.setTurnsOffOthers(false);

  auto task = startRunning();
  clock.advance(1s);
  EXPECT_TRUE(calls.empty());
  studio.setTurnsOffOthers(true);  // running: at once
  // Displays 1 and 3 are the panel and the side monitor. The target, display 2, and the virtual
  // tiles are left out.
  EXPECT_EQ(calls, (std::vector<std::string>{"off 1", "off 3"}));
  studio.stop();
  // The displays come back in a single call with the same ids, and before onStopped runs.
  EXPECT_EQ(calls, (std::vector<std::string>{"off 1", "off 3", "on 1 3", "stopped"}));
}

// A desk that reacts to the number of virtual displays, as a system restoring a saved arrangement
// does: at three, display 2 changes its mode; at four, it mirrors the first tile. It also lists no
// HiDPI modes, which the last of these cases depends on.
class StudioStartFailureTest : public testing::StudioDesk {
 protected:
  StudioStartFailureTest()
      : StudioDesk(R"({"hiDPIModes": false, "remembered": [
            {"whenVirtualDisplays": 4, "display": 2, "mirrorsVirtual": 1},
            {"whenVirtualDisplays": 3, "display": 2, "mode": 2}]})") {}
};

TEST_F(StudioStartFailureTest, TheThirdOfFourTilesFailingLeavesNoneAndPutsTheFramesBack) {
  defaults.setValue(StudioModel::layoutKey, PropertyValue(std::string("grid")));
  auto& studio = makeModel();
  const Point wideBefore = origin(wide);
  const Point sideBefore = origin(side);
  bool stopped = false;
  studio.onStopped = [&] { stopped = true; };
  // Two tiles already exist when the failure comes, so the start has something to undo.
  desk.failStep(ConfigurationStep::createVirtualDisplay, -1, 2);
  auto task = studio.start();
  // The failure ends the start within the call, with no clock advance. onStopped runs too,
  // although the studio never reached the running state.
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(studio.state(), State::off);
  EXPECT_EQ(studio.lastError(), QStringLiteral("Не удалось запустить «Студию»"));
  EXPECT_TRUE(virtualDisplays().empty());
  EXPECT_TRUE(studio.tiles().empty());
  EXPECT_EQ(origin(wide), wideBefore);
  EXPECT_EQ(origin(side), sideBefore);
  EXPECT_TRUE(stopped);
  const auto lines = log.messages("Studio");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("Studio start failed: "); }));
}

TEST_F(StudioStartFailureTest, ARememberedArrangementIsUndoneBeforeTheSettleWait) {
  defaults.setValue(StudioModel::layoutKey, PropertyValue(std::string("three")));
  auto& studio = makeModel();
  auto three = studio.start();
  // The third tile brought back the monitor's remembered 3840 × 1080 mode: put back at once.
  EXPECT_TRUE(logged("Studio: display 2 changed its mode with the tiles (a saved arrangement); putting it back"));
  EXPECT_EQ(display(wide).currentMode()->pixelWidth, 5120);
  clock.advance(settle);
  EXPECT_EQ(studio.state(), State::running);
  studio.stop();

  defaults.setValue(StudioModel::layoutKey, PropertyValue(std::string("grid")));
  auto& grid = makeModel();
  auto four = grid.start();
  // The fourth tile made the monitor mirror the first tile: ended before the settle wait.
  EXPECT_TRUE(logged("Studio: display 2 started mirroring with the tiles (a saved arrangement); undoing"));
  // A mirrorOf of 0 means that the display mirrors nothing.
  EXPECT_EQ(desk.snapshot().display(wide)->mirrorOf, 0u);
  clock.advance(settle);
  EXPECT_EQ(grid.state(), State::running);
}

TEST_F(StudioStartFailureTest, ATileWithoutAModeOfItsSizeFailsTheStart) {
  // The panel at twice the pixels needs HiDPI tiles, which this desk lists in plain modes only.
  auto& studio = makeModel();
  studio.select(display(builtIn));
  // startRunning does not insist on success; here it returns with the studio off.
  auto task = startRunning();
  EXPECT_EQ(studio.state(), State::off);
  EXPECT_EQ(studio.lastError(), QStringLiteral("Не удалось запустить «Студию»"));
  EXPECT_TRUE(virtualDisplays().empty());
  const auto lines = log.messages("Studio");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("Studio start failed: modeMissing(");
  }));
}

TEST_F(StudioModelTest, TheMainTileChoiceIsStoredPerLayoutAndMovesTheDockOnce) {
  auto& studio = makeModel();
  studio.setLayout(StudioLayout::grid);
  auto top = studio.setMainTile(0);  // the top row cannot carry a bottom Dock
  // A refused tile is not stored at all, and the main tile remains the automatic one, 2 at the
  // bottom left.
  EXPECT_FALSE(defaults.contains(StudioModel::mainTileKey));
  EXPECT_EQ(studio.mainTile(), 2);

  studio.setLayout(StudioLayout::three);
  EXPECT_EQ(defaults.stringValue(StudioModel::layoutKey), "three");
  // With the studio off, the choice is only stored, under the name of the current layout; nothing
  // has to move.
  auto off = studio.setMainTile(1);
  EXPECT_EQ(*defaults.value(StudioModel::mainTileKey),
            PropertyValue(PropertyDictionary{{"three", PropertyValue(std::int64_t{1})}}));
  EXPECT_FALSE(studio.isMovingMain());

  auto task = startRunning();
  clock.advance(1s);
  ASSERT_EQ(dock.moves.size(), 1u);
  // The tiles are rearranged at once for each choice, while the Dock waits a second. A choice at 0
  // ms and another at 300 ms leave one Dock move, due at 1300 ms: at 1000 ms the move is still
  // pending because the second choice replaced the first one's wait.
  auto first = studio.setMainTile(0);
  EXPECT_TRUE(studio.isMovingMain());
  EXPECT_TRUE(lastPutAtOrigin(compositor.tiles[0].source));
  clock.advance(300ms);
  auto second = studio.setMainTile(2);
  EXPECT_TRUE(lastPutAtOrigin(compositor.tiles[2].source));
  clock.advance(700ms);
  EXPECT_TRUE(studio.isMovingMain());  // the second move still waits
  EXPECT_EQ(dock.moves.size(), 1u);
  clock.advance(300ms);
  EXPECT_FALSE(studio.isMovingMain());
  EXPECT_EQ(dock.moves.size(), 2u);  // one Dock restart for both choices
  EXPECT_EQ(studio.mainChoices(), (std::map<StudioLayout, int>{{StudioLayout::three, 2}}));

  // A refused arrangement: the choice stays stored, the tiles stay, the user is told.
  desk.failStep(ConfigurationStep::configureOrigin, 1000);
  auto refused = studio.setMainTile(1);
  EXPECT_EQ(studio.mainMoveError(), QStringLiteral("Не удалось перенести панель задач"));
  EXPECT_FALSE(studio.isMovingMain());
  EXPECT_EQ(studio.mainChoice(), 1);
  EXPECT_TRUE(lastPutAtOrigin(compositor.tiles[2].source));
  studio.stop();
  // The move error belongs to the run and goes away when the studio stops.
  EXPECT_FALSE(studio.mainMoveError());
}

TEST_F(StudioModelTest, AStopDuringAMainTileMoveLeavesTheDockAlone) {
  auto& studio = makeModel();
  studio.setLayout(StudioLayout::three);
  auto task = startRunning();
  clock.advance(1s);
  auto move = studio.setMainTile(0);
  EXPECT_TRUE(studio.isMovingMain());
  studio.stop();
  EXPECT_FALSE(studio.isMovingMain());
  // Long enough for the abandoned move's wait to end as well; if the stop had not cancelled it, a
  // third entry would appear in the list.
  clock.advance(1s);
  EXPECT_EQ(dock.moves, (std::vector<bool>{false, true}));  // the start's and the stop's only
}

}  // namespace
}  // namespace tarnivox
