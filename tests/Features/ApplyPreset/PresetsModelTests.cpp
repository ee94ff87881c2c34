/*
 * Drives a `PresetsModel` against fakes and checks what it sends to the executor, runs as
 * commands, saves and logs. A test fills the fake store first, then builds the model, feeds it
 * display changes, automation events or direct calls, and awaits each coroutine before reading the
 * fakes back. Time comes from a virtual clock, so deadlines and queue timeouts pass only when a
 * test advances it. Tests that need a slow, failing or incomplete executor derive one locally and
 * build their own model around it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QSignalSpy>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Support/Doubles/FakePresetServices.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/RunTask.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

using testing::FakeCommandRunner;
using testing::FakePresetExecutor;
using testing::FakePresetStore;
using testing::runTask;
using Settings = std::map<std::string, DisplaySettings>;

// Writes the result only once the task has finished, so an empty `out` means it is still running;
// the queue test relies on this. The pointer is kept across the suspension, so the optional must
// outlive the returned task.
template <class T>
QCoro::Task<> into(QCoro::Task<T> task, std::optional<T>* out) {
  *out = co_await std::move(task);
}

// Turns a coroutine into a plain call: `into` carries the value out to a local optional while
// `runTask` drives the task. The dereference needs the task to have finished by then. An exception
// from the task leaves through `runTask` before that line is reached, which is what lets a test
// wrap the call in `EXPECT_THROW`.
template <class T>
T await(QCoro::Task<T> task) {
  std::optional<T> out;
  runTask(into(std::move(task), &out));
  return std::move(*out);
}

void await(QCoro::Task<> task) { runTask(std::move(task)); }

// Sets a single field, so comparing a whole settings map with this value also proves that no other
// setting was sent or recorded.
DisplaySettings brightness(float level) {
  DisplaySettings settings;
  settings.brightness = level;
  return settings;
}

OnlineDisplay online(const std::string& key) { return OnlineDisplay(DisplayIdentity(key, "Экран " + key, false)); }

// Builds a stable, readable identifier by padding the number to the twelve digits of the last
// group: 10 becomes ten zeros followed by "10". The number must not be negative, since a minus
// sign would end up among the digits and the parse result is dereferenced unchecked.
Uuid id(int n) {
  const std::string digits = std::to_string(n);
  return *Uuid::parse("00000000-0000-0000-0000-" + std::string(12 - digits.size(), '0') + digits);
}

// The model is declared last so that it is destroyed first, while the store, executor, runner and
// clock it was given still exist.
struct ModelTest : ::testing::Test {
  VirtualClock clock;
  FakePresetStore store;
  FakePresetExecutor executor;
  FakeCommandRunner runner;
  ScopedLogCapture log;
  std::unique_ptr<PresetsModel> model;

  // Call it after filling `store.stored`, as the tests here do. A second call replaces the model
  // and ends the reference returned earlier.
  PresetsModel& make() {
    model = std::make_unique<PresetsModel>(store, executor, &runner, clock);
    return *model;
  }
  // Keeps the model's order, so a comparison checks positions as well as names.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& preset : model->presets()) out.push_back(preset.name);
    return out;
  }
  // Needs the whole text to match, and looks through everything captured so far in the test, not
  // just the latest step.
  bool logged(const std::string& message) const {
    for (const auto& m : log.messages("Presets"))
      if (m == message) return true;
    return false;
  }
};

TEST_F(ModelTest, AnOfflineDisplayIsAppliedWhenItComesBackWithinAMinute) {
  // The two cases sit one second either side of the minute: after 59 s B still gets its settings,
  // after 61 s it does not. The steps are otherwise identical.
  for (const auto& [returnsAfter, reapplied] : {std::pair{59s, true}, std::pair{61s, false}}) {
    // Clears the recorded applications so that each pass counts from zero. The clock is not reset,
    // so the second pass starts at 59 s and its minute has to run from its own apply.
    executor = {};
    executor.current = {{"A", brightness(0.1f)}};
    store.stored.presets = {Preset{id(1), "Вечер", {{"A", brightness(0.5f)}, {"B", brightness(0.7f)}}}};
    auto& presets = make();
    await(presets.displaysChanged({online("A")}, {}));

    const auto outcome = await(presets.apply(id(1)));
    ASSERT_TRUE(outcome);
    // Two entries in the preset, one of them (B) waiting for its display. A was reached, which
    // makes the outcome partial rather than empty.
    EXPECT_EQ(*outcome, (PresetOutcome{2, 1, 0}));
    EXPECT_TRUE(outcome->isPartial());
    EXPECT_FALSE(outcome->reachedNone());
    EXPECT_TRUE(logged("Preset Вечер: waiting for [\"B\"]"));
    ASSERT_EQ(executor.applied.size(), 1u);

    clock.advance(returnsAfter);
    // Opens a settle period before B comes back, so its return is noticed but the re-apply is held
    // until `displaysSettled`.
    presets.displaysUnsettled();
    executor.current["B"] = brightness(0.2f);
    await(presets.displaysChanged({online("A"), online("B")}, {}));
    EXPECT_EQ(executor.applied.size(), 1u) << "held while settling";
    await(presets.displaysSettled());
    if (reapplied) {
      ASSERT_EQ(executor.applied.size(), 2u);
      // Only B is sent. A got its settings in the first application and must not be touched again.
      EXPECT_EQ(executor.applied[1], (Settings{{"B", brightness(0.7f)}}));
      EXPECT_EQ(presets.lastApply(), (PresetOutcome{2, 0, 0}));
    } else {
      EXPECT_EQ(executor.applied.size(), 1u);
      // An expired entry is dropped without being counted as reached, so the outcome still reports
      // one display waiting.
      EXPECT_EQ(presets.lastApply(), (PresetOutcome{2, 1, 0}));
    }
    EXPECT_TRUE(presets.pendingReapply().empty());
    // Once only.
    await(presets.displaysChanged({online("A"), online("B")}, {}));
    EXPECT_EQ(executor.applied.size(), reapplied ? 2u : 1u);
  }
}

// The hardware key changes from 10-20-777 to 10-21-777 while the name and the last part of the key
// stay the same. The model has to see that as the same display, or the preset entry stored under
// the old key would never reach it.
TEST_F(ModelTest, ADisplayBackUnderANewHardwareKeyIsPresentUnderBothAndGetsItsSettings) {
  const DisplayIdentity before("10-20-777", "Dell", false);
  const OnlineDisplay after(DisplayIdentity("10-21-777", "Dell", false));
  store.stored.presets = {Preset{id(1), "Один", {{"10-20-777", brightness(0.6f)}}}};
  auto& presets = make();
  await(presets.displaysChanged({online("A")}, {{"10-20-777", before}}));
  EXPECT_EQ(await(presets.apply(id(1))), (PresetOutcome{1, 1, 0}));

  await(presets.displaysChanged({online("A"), after}, {{"10-20-777", before}}));
  // Two displays are online but three keys count as present: the old key is kept beside the new
  // one, so entries saved under it still resolve.
  EXPECT_EQ(presets.present(), (std::set<std::string>{"10-20-777", "10-21-777", "A"}));
  // The first application is recorded too, although its only display was absent, so the re-apply
  // is the second call, at index 1.
  ASSERT_EQ(executor.applied.size(), 2u);
  EXPECT_EQ(executor.applied[1], (Settings{{"10-21-777", brightness(0.6f)}}));
  EXPECT_TRUE(logged("Re-applying preset on reconnected displays: [\"10-21-777\"]"));
  // Applied again now, the entry goes straight to the display under its new key.
  EXPECT_EQ(await(presets.apply(id(1))), (PresetOutcome{1, 0, 0}));
  EXPECT_EQ(executor.applied[2], (Settings{{"10-21-777", brightness(0.6f)}}));
}

TEST_F(ModelTest, AnApplicationRuleCapturesAppliesRunsAndRestoresExactlyWhatItChanged) {
  DisplaySettings before;
  before.brightness = 0.3f;
  before.hiDPI = true;
  before.blackout = false;
  // B is in no preset. It is here to show that the baseline leaves out displays the rule does not
  // change.
  executor.current = {{"A", before}, {"B", brightness(0.9f)}};
  DisplaySettings preset;
  preset.brightness = 0.8f;
  preset.blackout = true;
  store.stored.presets = {Preset{id(1), "Работа", {}}, Preset{id(2), "Код", {{"A", preset}}}};
  store.stored.rules = {Rule(id(10), true, RuleTrigger::appActivated("com.example.code"), id(2), std::string("say hi"))};
  auto& presets = make();
  // This preset has no entries and is applied only to become the active one, so that the rule has
  // an earlier preset to go back to. The executor still records the call, hence the count of two
  // after the rule has run.
  await(presets.apply(id(1)));
  ASSERT_EQ(presets.activePresetID(), id(1));

  await(presets.handle(AutomationEvent::appActivated("com.example.code")));
  EXPECT_EQ(runner.commandLines, std::vector<std::string>{"say hi"});
  ASSERT_EQ(executor.applied.size(), 2u);
  EXPECT_EQ(executor.applied[1], (Settings{{"A", preset}}));
  ASSERT_TRUE(presets.baseline());
  // The baseline holds the old values of just the fields the rule's preset sets, here brightness
  // and blackout. HiDPI was on but the preset says nothing about it, so it is not recorded, and
  // restoring cannot undo a change made to it in the meantime.
  DisplaySettings recorded;
  recorded.brightness = 0.3f;
  recorded.blackout = false;
  EXPECT_EQ(presets.baseline()->settings, (Settings{{"A", recorded}}));
  EXPECT_EQ(presets.baseline()->presetID, id(1));
  EXPECT_EQ(presets.activePresetID(), id(2));

  await(presets.handle(AutomationEvent::appDeactivated("com.example.code")));
  // Leaving the application sends the recorded values back and makes the earlier preset active
  // again. The command belongs to the activation and is not run a second time.
  ASSERT_EQ(executor.applied.size(), 3u);
  EXPECT_EQ(executor.applied[2], (Settings{{"A", recorded}}));
  EXPECT_EQ(presets.activePresetID(), id(1));
  EXPECT_FALSE(presets.holdsBaseline());
  EXPECT_EQ(runner.commandLines.size(), 1u);
  EXPECT_TRUE(logged("Restoring the state from before the app rule"));

  // Leaving it again restores nothing.
  await(presets.handle(AutomationEvent::appDeactivated("com.example.code")));
  EXPECT_EQ(executor.applied.size(), 3u);
}

TEST_F(ModelTest, APresetAppliedWhileABaselineIsHeldSurvivesLeavingTheApplication) {
  executor.current = {{"A", brightness(0.3f)}};
  store.stored.presets = {Preset{id(1), "Кино", {{"A", brightness(0.1f)}}}, Preset{id(2), "Код", {{"A", brightness(0.8f)}}}};
  store.stored.rules = {Rule(id(10), true, RuleTrigger::appActivated("code"), id(2))};
  auto& presets = make();
  await(presets.handle(AutomationEvent::appActivated("code")));
  await(presets.apply(id(1)));
  // The rule first recorded 0.3 for A. Applying another preset by hand writes its 0.1 into the
  // baseline and makes it the preset to return to, so leaving the application keeps the user's
  // latest choice instead of bringing 0.3 back.
  EXPECT_EQ(presets.baseline()->settings, (Settings{{"A", brightness(0.1f)}}));
  EXPECT_EQ(presets.baseline()->presetID, id(1));
  await(presets.handle(AutomationEvent::appDeactivated("code")));
  EXPECT_EQ(executor.current["A"], brightness(0.1f));
  EXPECT_EQ(presets.activePresetID(), id(1));
}

TEST_F(ModelTest, QuitRestoresTheBaselineWithoutBlackoutAndStudio) {
  DisplaySettings before;
  before.brightness = 0.3f;
  before.blackout = false;
  executor.current = {{"A", before}, {"B", DisplaySettings{.studio = false}}};
  DisplaySettings change;
  change.brightness = 0.9f;
  change.blackout = true;
  store.stored.presets = {Preset{id(2), "Код", {{"A", change}, {"B", DisplaySettings{.studio = true}}}}};
  store.stored.rules = {Rule(id(10), true, RuleTrigger::appActivated("code"), id(2))};
  auto& presets = make();
  await(presets.handle(AutomationEvent::appActivated("code")));
  ASSERT_TRUE(presets.holdsBaseline());
  await(presets.restoreBaselineBeforeQuit());
  EXPECT_FALSE(presets.holdsBaseline());
  // A was recorded with brightness 0.3 and blackout off, B with studio off alone. On quitting,
  // blackout and studio are taken out, which leaves B with nothing to send, so A's brightness is
  // the whole call.
  EXPECT_EQ(executor.applied.back(), (Settings{{"A", brightness(0.3f)}}));
  EXPECT_TRUE(logged("Quitting: restoring the state from before the app rule"));
  // Restoring before quitting leaves the active preset as it is, unlike leaving the application,
  // which puts the previous one back.
  EXPECT_EQ(presets.activePresetID(), id(2));
}

TEST_F(ModelTest, JobsRunOneAfterAnotherAndAStuckJobHoldsTheQueueForThirtySecondsAtMost) {
  // Notes when each application starts and ends, and makes the one for "stuck" sleep for a virtual
  // hour. The order list then shows whether two jobs overlapped.
  struct SlowExecutor : FakePresetExecutor {
    VirtualClock* clock = nullptr;
    std::vector<std::string> order;
    QCoro::Task<PresetApplyReport> apply(std::map<std::string, DisplaySettings> settings) override {
      order.push_back("start " + settings.begin()->first);
      if (settings.begin()->first == "stuck") co_await clock->sleep(1h);
      order.push_back("end " + settings.begin()->first);
      co_return PresetApplyReport{};
    }
  } slow;
  slow.clock = &clock;
  store.stored.presets = {Preset{id(1), "1", {{"stuck", brightness(1)}}}, Preset{id(2), "2", {{"next", brightness(1)}}}};
  PresetsModel presets(store, slow, nullptr, clock);
  // The outer optional is filled when the task finishes, the inner one is the result of `apply`
  // itself, which is empty for an unknown preset. The two levels tell "still running" from
  // "finished without an outcome".
  std::optional<std::optional<PresetOutcome>> first;
  std::optional<std::optional<PresetOutcome>> second;
  auto one = into(presets.apply(id(1)), &first);
  auto two = into(presets.apply(id(2)), &second);
  QCoreApplication::processEvents();
  EXPECT_EQ(slow.order, std::vector<std::string>{"start stuck"});
  // At 29 s the second job is still waiting. By now the 10 s warning has been logged, which
  // changes nothing about the order.
  clock.advance(29s);
  QCoreApplication::processEvents();
  EXPECT_EQ(slow.order, std::vector<std::string>{"start stuck"});
  EXPECT_TRUE(logged("A preset job is still running after 10 s"));
  // Brings the wait to exactly 30 s, where the queue stops holding the second job back. It starts
  // and ends while the first is still asleep.
  clock.advance(1s);
  runTask(std::move(two));
  EXPECT_EQ(slow.order, (std::vector<std::string>{"start stuck", "start next", "end next"}));
  EXPECT_TRUE(logged("A preset job is still running after 30 s; the jobs after it no longer wait"));
  // The stuck job is passed over, not cancelled. Once its hour is up it finishes and still
  // delivers an outcome to its caller.
  EXPECT_FALSE(first);
  clock.advance(1h);
  runTask(std::move(one));
  EXPECT_TRUE(first && *first);
}

// A job that throws (an executor that fails) hands the queue on: the failure is logged and
// reaches whoever applied the preset, and the applications and rule events after it still run.
TEST_F(ModelTest, AJobThatThrowsIsLoggedAndTheJobsAndEventsAfterItStillRun) {
  struct FailingExecutor : FakePresetExecutor {
    QCoro::Task<PresetApplyReport> apply(std::map<std::string, DisplaySettings> settings) override {
      // Throws before the base class records anything, so a failed application leaves no trace in
      // `applied`, and the counts below cover successful ones only.
      if (settings.contains("broken")) throw std::runtime_error("The display stopped answering");
      co_return co_await FakePresetExecutor::apply(std::move(settings));
    }
  } failing;
  store.stored.presets = {Preset{id(1), "Сломанный", {{"broken", brightness(1)}}},
                          Preset{id(2), "Вечер", {{"A", brightness(0.3f)}}}};
  store.stored.rules = {Rule(id(10), true, RuleTrigger::screensSleep(true), id(1), std::string("after sleep")),
                        Rule(id(11), true, RuleTrigger::screensSleep(false), id(2), std::string("after wake"))};
  PresetsModel presets(store, failing, &runner, clock);

  // The exception is logged by the model and also reaches the caller who asked for the preset.
  EXPECT_THROW(await(presets.apply(id(1))), std::runtime_error);
  EXPECT_TRUE(logged("A preset job failed: The display stopped answering"));
  const auto next = await(presets.apply(id(2)));
  EXPECT_TRUE(next);
  EXPECT_EQ(failing.applied.size(), 1u);

  // The event feed goes on: a rule whose preset fails ends there, the next event's rule runs.
  EXPECT_NO_THROW(await(presets.handle(AutomationEvent::screens(true))));
  // The sleep event's rule failed at its preset, so its command "after sleep" was never run, and
  // `handle` did not pass the exception on. The wake event is processed as usual and adds the
  // second application.
  await(presets.handle(AutomationEvent::screens(false)));
  EXPECT_EQ(failing.applied.size(), 2u);
  EXPECT_EQ(runner.commandLines, std::vector<std::string>{"after wake"});
}

TEST_F(ModelTest, WhileDisplaysSettleSleepPresetsWaitAndCommandsRun) {
  store.stored.presets = {Preset{id(1), "Сон", {{"A", brightness(0)}}}};
  store.stored.rules = {Rule(id(10), true, RuleTrigger::screensSleep(true), id(1), std::string("lock")),
                        Rule(id(11), true, RuleTrigger::displayConnected("B"), std::nullopt, std::string("hello B"))};
  executor.current = {{"A", brightness(0.5f)}};
  auto& presets = make();
  // The hold begins before the first display change, so even A's arrival is held.
  presets.displaysUnsettled();
  await(presets.displaysChanged({online("A")}, {}));
  EXPECT_TRUE(logged("Display rules held until the display restore settles"));
  await(presets.handle(AutomationEvent::screens(true)));
  // A sleep rule is split while displays settle: its command runs at once, its preset is put aside
  // as an action for later.
  EXPECT_EQ(runner.commandLines, std::vector<std::string>{"lock"});
  EXPECT_EQ(presets.heldSleepActions(), std::vector<AutomationAction>{AutomationAction::apply(id(1))});
  EXPECT_TRUE(executor.applied.empty());
  await(presets.displaysChanged({online("A"), online("B")}, {}));
  // Each of the two changes brought one new display, A and then B, and both are waiting as events.
  EXPECT_EQ(presets.heldDisplayEvents(), 2u);

  // Settling releases everything held. The sleep preset is applied once and B's command runs; A's
  // arrival matches no rule and leaves nothing behind.
  await(presets.displaysSettled());
  EXPECT_EQ(executor.applied.size(), 1u);
  EXPECT_TRUE(presets.heldSleepActions().empty());
  EXPECT_EQ(presets.heldDisplayEvents(), 0u);
  EXPECT_EQ(runner.commandLines, (std::vector<std::string>{"lock", "hello B"}));
}

// A display change during a restore comes as a burst of changes: the hold is said once, when it
// begins, and again only in the next settle period.
TEST_F(ModelTest, TheHoldIsLoggedOncePerSettlePeriod) {
  auto& presets = make();
  const auto holds = [this] {
    return std::ranges::count(log.messages("Presets"), std::string("Display rules held until the display restore settles"));
  };
  // The log is never cleared between periods, so the expected count is a running total: one after
  // the first period, two after the second.
  for (const auto& [period, logged] : {std::pair{1, 1}, std::pair{2, 2}}) {
    for (int change = 0; change < 5; ++change) {
      // Called again before every change, as in a burst. Repeating it inside one period must not
      // count as a new hold; `displaysSettled` is what ends the period.
      presets.displaysUnsettled();
      await(presets.displaysChanged({online("A")}, {}));
    }
    EXPECT_EQ(holds(), logged) << "settle period " << period;
    await(presets.displaysSettled());
  }
}

TEST_F(ModelTest, AModeWaitsForTheHiDPIBackingDisplay) {
  DisplaySettings hiDPIWithMode;
  hiDPIWithMode.hiDPI = true;
  hiDPIWithMode.mode = SavedMode{1512, 982, 3024, 1964, 120};
  store.stored.presets = {Preset{id(1), "HiDPI", {{"A", hiDPIWithMode}}}};
  // Accepts the settings and reports HiDPI as on, but gives no mode for the display. That is the
  // state in which the model has to keep the mode for later.
  struct BackingLater : FakePresetExecutor {
    QCoro::Task<PresetApplyReport> apply(std::map<std::string, DisplaySettings> settings) override {
      applied.push_back(settings);
      current["A"].hiDPI = true;  // the backing display is not listed yet: no mode
      co_return PresetApplyReport{};
    }
  } backing;
  PresetsModel presets(store, backing, nullptr, clock);
  await(presets.displaysChanged({online("A")}, {}));
  await(presets.apply(id(1)));
  ASSERT_EQ(presets.pendingModes().count("A"), 1u);
  // The display list is the same as before. The model looks at the pending modes on every such
  // call, so a call with nothing new is enough to retry, and without a backing the mode simply
  // stays pending.
  await(presets.displaysChanged({online("A")}, {}));
  EXPECT_EQ(presets.pendingModes().count("A"), 1u) << "still no backing";
  // The values are of no importance. That the display reports any mode is the sign that its
  // backing is there.
  backing.current["A"].mode = SavedMode{1, 1, 1, 1, 60};
  await(presets.displaysChanged({online("A")}, {}));
  EXPECT_TRUE(presets.pendingModes().empty());
  // The retry sends the mode alone. HiDPI already went out with the first application and is not
  // repeated.
  EXPECT_EQ(backing.applied.back(), (Settings{{"A", DisplaySettings{.mode = hiDPIWithMode.mode}}}));
  EXPECT_TRUE(logged("Re-applying preset modes on HiDPI backings: [\"A\"]"));
}

TEST_F(ModelTest, NamesStayUniqueIgnoringCase) {
  store.stored.presets = {Preset{id(1), "Пресет 1", {}}, Preset{id(3), "Пресет 3", {}}, Preset{id(4), "Работа", {}},
                          Preset{id(5), "работа 2", {}}};
  auto& presets = make();
  // The name is taken, so a number is added to the whole of it: "Пресет 3" becomes "Пресет 3 2",
  // the existing digit is not counted up.
  EXPECT_EQ(presets.saveCurrent("Пресет 3").name, "Пресет 3 2");
  // Differs from the preset's own name in case alone. A preset does not collide with itself, so
  // the new spelling is kept without a number.
  presets.rename(id(1), "пресет 1");
  presets.rename(id(3), "ПРЕСЕТ 1");
  // "Работа 2" would be next, but "работа 2" exists and case is ignored, so the copy gets 3. It is
  // placed directly after its original, while a newly saved preset goes to the end.
  EXPECT_EQ(presets.duplicate(id(4))->name, "Работа 3");
  EXPECT_EQ(names(), (std::vector<std::string>{"пресет 1", "ПРЕСЕТ 1 2", "Работа", "Работа 3", "работа 2", "Пресет 3 2"}));
  EXPECT_FALSE(presets.duplicate(id(99)));
}

TEST_F(ModelTest, EditsSaveAndDeleteCascadesToRules) {
  store.stored.presets = {Preset{id(1), "Один", {}}, Preset{id(2), "Два", {}}};
  // The three rules separate the cases of a deleted preset: rule 10 has a command besides its
  // preset and survives without the preset, rule 11 has nothing else and is removed, rule 12
  // belongs to another preset and is untouched.
  store.stored.rules = {Rule(id(10), true, RuleTrigger::focus(true), id(1), std::string("")),
                        Rule(id(11), true, RuleTrigger::focus(false), id(1)),
                        Rule(id(12), true, RuleTrigger::focus(false), id(2))};
  auto& presets = make();
  int changes = 0;
  std::vector<Uuid> deleted;
  presets.onChange = [&] { ++changes; };
  presets.onDelete = [&](const Uuid& gone) { deleted.push_back(gone); };
  QSignalSpy presetSignals(&presets, &PresetsModel::presetsChanged);

  // The first preset cannot go up nor the last one down. A move without effect must not write the
  // file.
  presets.move(id(1), -1);
  presets.move(id(2), 1);
  EXPECT_EQ(store.saves, 0);
  // A distance past the end is cut to the last position.
  presets.move(id(1), 100);
  EXPECT_EQ(names(), (std::vector<std::string>{"Два", "Один"}));
  EXPECT_EQ(store.saves, 1);

  presets.deletePreset(id(1));
  ASSERT_EQ(presets.rules().size(), 2u);
  EXPECT_EQ(presets.rules()[0].id, id(10));
  EXPECT_FALSE(presets.rules()[0].presetID);
  EXPECT_EQ(presets.rules()[1].id, id(12));
  // Deleting an unknown preset still saves and still calls `onDelete` and `onChange`, but the list
  // is the same, so `presetsChanged` is not emitted. That gives three saves and three changes
  // against two signals.
  presets.deletePreset(id(77));
  EXPECT_EQ(deleted, (std::vector<Uuid>{id(1), id(77)}));
  EXPECT_EQ(store.saves, 3);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(presetSignals.count(), 2);

  // An unknown id is added at the end. Its entry for A holds no setting at all and is dropped on
  // the way in.
  presets.update(Preset{id(5), "Новый", {{"A", DisplaySettings{}}}});
  EXPECT_TRUE(presets.presets().back().displays.empty());
  const auto copy = presets.duplicateRule(id(12));
  ASSERT_TRUE(copy);
  EXPECT_EQ(presets.rules()[2].id, copy->id);

  store.failSaves = true;
  presets.deleteRule(id(10));
  EXPECT_TRUE(logged("Save presets failed: The presets file cannot be written"));
  // The update and the duplicated rule bring the count from 3 to 5. The deletion whose save failed
  // does not add to it: `onChange` follows a successful save.
  EXPECT_EQ(changes, 5);
}

TEST_F(ModelTest, CaptureAndRecaptureKeepTheShapeOfThePreset) {
  DisplaySettings now;
  now.brightness = 0.4f;
  now.hiDPI = false;
  executor.current = {{"A", now}};
  DisplaySettings stored;
  stored.brightness = 0.9f;
  store.stored.presets = {Preset{id(1), "Один", {{"A", stored}, {"Z", stored}}}};
  auto& presets = make();
  presets.recapture(id(1));
  // The preset stored brightness only for A, so recapturing takes the new 0.4 and leaves HiDPI
  // out. Z has no current reading and keeps what was stored.
  EXPECT_EQ(presets.presets()[0].displays, (Settings{{"A", brightness(0.4f)}, {"Z", stored}}));
  EXPECT_EQ(presets.activePresetID(), id(1));
  const auto captured = presets.saveCurrent("Новый");
  // A new preset has no earlier shape to follow and takes every reading as it is, HiDPI included.
  EXPECT_EQ(captured.displays, executor.current);
  EXPECT_EQ(presets.lastApply(), PresetOutcome{});
  EXPECT_EQ(presets.activePresetID(), captured.id);
}

TEST_F(ModelTest, EditingTheActivePresetKeepsOnlyPendingEntriesOfItsDisplays) {
  store.stored.presets = {Preset{id(1), "Один", {{"B", brightness(0.2f)}, {"C", brightness(0.3f)}}}};
  auto& presets = make();
  await(presets.displaysChanged({online("A")}, {}));
  EXPECT_TRUE(await(presets.apply(id(1)))->reachedNone());
  // Read before the edit, so the comparison below can show that editing does not prolong the wait.
  const auto deadline = presets.pendingReapply().at("B").until;
  presets.update(Preset{id(1), "Один", {{"B", brightness(0.9f)}}});
  // B's pending entry takes the edited brightness of 0.9 and keeps its old deadline. C is no
  // longer in the preset, so its entry goes.
  EXPECT_EQ(presets.pendingReapply(), (std::map<std::string, PresetsModel::PendingReapply>{
                                          {"B", {brightness(0.9f), deadline}}}));

  store.stored.presets = {};
  presets.reload();
  EXPECT_FALSE(presets.activePresetID());
  EXPECT_EQ(presets.pendingReapply().size(), 1u) << "a reload leaves pending entries";
  // After the reload no preset is active, so this deletion has no claim on the pending entries and
  // leaves B waiting.
  presets.deletePreset(id(1));
  EXPECT_EQ(presets.pendingReapply().size(), 1u) << "no longer the active preset";
}

TEST_F(ModelTest, UnknownPresetsAndRulesChangeNothing) {
  auto& presets = make();
  EXPECT_FALSE(await(presets.apply(id(9))));
  EXPECT_TRUE(logged("Apply preset " + id(9).string() + " skipped: no such preset"));
  // An unknown rule ends before the line that announces a manual run is logged.
  await(presets.runRule(id(9)));
  EXPECT_FALSE(logged("Running a rule by hand"));
  EXPECT_EQ(presets.lastApply(), PresetOutcome{});
  EXPECT_FALSE(presets.activePresetID());
}

TEST_F(ModelTest, ARuleRunByHandAppliesItsPresetThenRunsItsCommandEvenWhenDisabled) {
  store.stored.presets = {Preset{id(1), "Один", {{"A", brightness(0.2f)}}}};
  // The rule is disabled and no focus event arrives. Running it by hand passes over both the
  // switch and the trigger.
  store.stored.rules = {Rule(id(10), false, RuleTrigger::focus(true), id(1), std::string("echo"))};
  auto& presets = make();
  await(presets.runRule(id(10)));
  EXPECT_EQ(executor.applied.size(), 1u);
  EXPECT_EQ(runner.commandLines, std::vector<std::string>{"echo"});
  EXPECT_EQ(presets.activePresetID(), id(1));
}

}  // namespace
}  // namespace tarnivox
