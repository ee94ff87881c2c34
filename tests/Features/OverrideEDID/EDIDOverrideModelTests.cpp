// The EDID override model over an in-memory EDID service carrying the built-in desk's 27-inch
// monitor's EDID, on a virtual clock.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/OverrideEDID/EDIDOverrideModel.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "System/Desk/DeskFile.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

using testing::FakeEDIDOverrideService;

// The DELL U2720Q's EDID of the built-in desk's display 2.
const Bytes& dellEDID() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid and the desk is set up only once.
  static const Bytes bytes = DeskFile::builtIn("/tmp").display(2)->edid;
  return bytes;
}

// Leaves every other field of the patch empty, so two patches made here differ only in their name.
EDIDPatch named(const std::string& name) {
  EDIDPatch patch;
  patch.name = name;
  return patch;
}

constexpr DisplayID kA = 2, kB = 3;
const std::string keyA = "4268-16816-1112687180", keyB = "7789-23305-16843009";

// Both displays start with the same EDID bytes, so only the hardware key tells their records
// apart. The model is created on the first call of model(), which lets a test fill the settings
// and the service beforehand; resetting model_ and calling again acts as a restart of the program
// over the same settings. model_ is declared last so that it is destroyed before the service,
// settings and clock it refers to.
struct EDIDOverrides : ::testing::Test {
  EDIDOverrides() {
    service.edids[kA] = dellEDID();
    service.edids[kB] = dellEDID();
  }
  EDIDOverrideModel& model() {
    if (!model_) model_ = std::make_unique<EDIDOverrideModel>(service, defaults, clock);
    return *model_;
  }
  // False both when nothing is stored under the settings key and when the stored object has no
  // entry for this monitor.
  bool stored(std::string_view key, const std::string& hardwareKey) const {
    const auto json = defaults.jsonData(key);
    return json && json->contains(hardwareKey);
  }
  void store(std::string_view key, const Json& json) { defaults.setJsonData(key, json); }
  // Empty means that no override is set and the display shows its own EDID.
  std::optional<Bytes> overrideOf(DisplayID display) const {
    const auto it = service.overrides.find(display);
    if (it == service.overrides.end()) return std::nullopt;
    return it->second;
  }
  // Applies and keeps a patch on display A.
  void keepOnA(const EDIDPatch& patch) {
    // The order matters: load captures the display's own EDID, apply refuses to work without it,
    // and keep confirms the change that apply left waiting.
    model().load(kA, keyA);
    model().apply(patch, kA, keyA);
    model().keep();
  }
  std::string hardwareKey(DisplayID display) const { return display == kA ? keyA : keyB; }
  void online(const std::vector<DisplayID>& displays) {
    model().displaysChanged(displays, [this](DisplayID display) { return hardwareKey(display); });
  }

  FakeEDIDOverrideService service;
  MemorySettingsStore defaults;
  VirtualClock clock;
  ScopedLogCapture log;
  std::unique_ptr<EDIDOverrideModel> model_;
};

TEST_F(EDIDOverrides, AChangeIsRecordedBeforeTheSystemTakesItAndCountsDownFromTwenty) {
  model().load(kA, keyA);
  ASSERT_EQ(model().original(keyA), dellEDID());
  bool recordedFirst = false;
  // The hook runs as part of the service's write, so it sees the settings as they stood at that
  // moment. If the program died after the write, this record would be what lets the next run undo
  // it.
  service.beforeSet = [&] { recordedFirst = stored(EDIDOverrideModel::unconfirmedKey, keyA); };
  model().apply(named("TEST"), kA, keyA);
  EXPECT_TRUE(recordedFirst);
  EXPECT_EQ(overrideOf(kA), named("TEST").apply(dellEDID()));
  ASSERT_TRUE(model().pending());
  EXPECT_EQ(*model().pending(),
            (EDIDOverrideModel::Pending{keyA, 20, kA, std::nullopt, named("TEST"), dellEDID()}));
  // The record has only the original EDID, because no patch was kept before this one and there is
  // no previous patch to go back to.
  EXPECT_EQ(defaults.jsonData(EDIDOverrideModel::unconfirmedKey),
            (Json{{keyA, {{"original", json::encode(dellEDID())}}}}));
}

TEST_F(EDIDOverrides, TwentySecondsWithoutKeepRevertAndDropTheRecord) {
  model().load(kA, keyA);
  model().apply(named("TEST"), kA, keyA);
  std::vector<int> seconds;
  // Connected after apply, so the starting value of 20 is not in the list. The -1 marks a signal
  // sent when nothing is pending any more.
  QObject::connect(&model(), &EDIDOverrideModel::pendingChanged, [&] {
    seconds.push_back(model().pending() ? model().pending()->secondsLeft : -1);
  });
  clock.advance(19s);
  EXPECT_TRUE(overrideOf(kA));
  EXPECT_EQ(model().pending()->secondsLeft, 1);
  clock.advance(1s);
  // The last second gives two signals: one with 0 seconds left and, once the change is reverted,
  // one with no pending change.
  EXPECT_EQ(seconds, (std::vector<int>{19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1}));
  EXPECT_FALSE(model().pending());
  EXPECT_FALSE(overrideOf(kA));
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::savedKey));
}

TEST_F(EDIDOverrides, KeepingStoresTheOverrideAndStopsTheCountdown) {
  keepOnA(named("TEST"));
  EXPECT_FALSE(model().pending());
  EXPECT_EQ(model().patch(keyA), named("TEST"));
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
  EXPECT_EQ(defaults.jsonData(EDIDOverrideModel::savedKey),
            (Json{{keyA, {{"original", json::encode(dellEDID())}, {"patch", named("TEST").toJson()}}}}));
  // Three times the length of the countdown: a timer left running would have removed the override
  // by now.
  clock.advance(60s);
  EXPECT_EQ(overrideOf(kA), named("TEST").apply(dellEDID()));
}

TEST_F(EDIDOverrides, AChangeOnAnotherDisplayKeepsTheWaitingOneFirst) {
  model().load(kA, keyA);
  model().load(kB, keyB);
  model().apply(named("ONE"), kA, keyA);
  bool keptFirst = false;
  // Set only after the first apply, so it observes the write to B alone. By then A's patch must
  // already be among the saved ones; otherwise starting B's countdown would lose track of A's
  // unconfirmed change.
  service.beforeSet = [&] { keptFirst = stored(EDIDOverrideModel::savedKey, keyA); };
  model().apply(named("TWO"), kB, keyB);
  EXPECT_TRUE(keptFirst);
  EXPECT_EQ(model().patch(keyA), named("ONE"));
  EXPECT_EQ(model().pending()->hardwareKey, keyB);
  clock.advance(20s);  // B reverts, A stays
  EXPECT_EQ(overrideOf(kA), named("ONE").apply(dellEDID()));
  EXPECT_FALSE(overrideOf(kB));
}

TEST_F(EDIDOverrides, ApplyingAgainDuringTheCountdownKeepsTheFirstFallback) {
  keepOnA(named("KEPT"));
  model().apply(named("SECOND"), kA, keyA);
  clock.advance(10s);
  model().apply(named("THIRD"), kA, keyA);
  ASSERT_TRUE(model().pending());
  // Ten seconds had passed, yet the count is back at 20. The fallback stays KEPT and does not
  // become SECOND, since SECOND was never confirmed and may be the very change that blanked the
  // screen.
  EXPECT_EQ(model().pending()->secondsLeft, 20);
  EXPECT_EQ(model().pending()->previous, named("KEPT"));
  EXPECT_EQ(model().pending()->original, dellEDID());
  // The new patch goes over the display's own EDID, not over the patched bytes.
  EXPECT_EQ(overrideOf(kA), named("THIRD").apply(dellEDID()));
  // This is 29 s after SECOND was applied but only 19 s after THIRD, so a countdown still running
  // from SECOND would have reverted by now.
  clock.advance(19s);
  EXPECT_TRUE(model().pending());  // restarted at the second apply
  // Reverting goes back to the last kept patch, not to the display's own EDID, and the saved patch
  // is left as it was.
  model().revert();
  EXPECT_EQ(overrideOf(kA), named("KEPT").apply(dellEDID()));
  EXPECT_EQ(model().patch(keyA), named("KEPT"));
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
}

TEST_F(EDIDOverrides, RefusalsLeaveATextAndChangeNothingElse) {
  const struct {
    const char* what;
    bool knownEDID;
    EDIDPatch patch;
    QString text;
  } cases[] = {
      {"unknown EDID", false, named("TEST"), "Не удалось прочитать EDID монитора"},
      {"long name", true, named("FOURTEEN CHARS"), "Название — до 13 латинских букв, цифр и знаков"},
      {"size", true, EDIDPatch{std::nullopt, EDIDPatch::Size{0, 30}, false, {}, std::nullopt}, "Размер — от 1 до 255 см"},
      {"timing", true, EDIDPatch{std::nullopt, std::nullopt, false, {{100, 100, 60}}, std::nullopt},
       "Режим — от 320×200 до 4095×4095, от 24 до 480 Гц"},
  };
  // Each row breaks one rule: the own EDID was never loaded, the name has 14 characters where 13
  // fit, the width is 0 cm where 1 is the least, and 100×100 is below 320×200. The model is
  // rebuilt every time so that no error carries over, while setCalls is not reset and therefore
  // shows that no row so far has reached the service.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    model_.reset();
    defaults.remove(EDIDOverrideModel::unconfirmedKey);
    model();
    if (c.knownEDID) model().load(kA, keyA);
    model().apply(c.patch, kA, keyA);
    EXPECT_EQ(model().errors(), (std::map<std::string, QString>{{keyA, c.text}}));
    EXPECT_EQ(service.setCalls, 0);
    EXPECT_FALSE(model().pending());
    EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
  }
}

TEST_F(EDIDOverrides, ARefusedFirstChangeDropsItsRecordAgain) {
  model().load(kA, keyA);
  // The service now refuses the write. The record is made before that write, so apply has to take
  // it back itself; a record left behind would describe a change that never happened.
  service.failWithStatus = static_cast<std::int32_t>(0xE00002BC);
  bool recorded = false;
  service.beforeSet = [&] { recorded = stored(EDIDOverrideModel::unconfirmedKey, keyA); };
  model().apply(named("TEST"), kA, keyA);
  EXPECT_TRUE(recorded);
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
  EXPECT_FALSE(model().pending());
  EXPECT_EQ(model().errors().at(keyA), "Система не приняла EDID");
  EXPECT_EQ(log.messages("EDIDOverride").size(), 1u);
  // Only the start of the message is compared; what follows depends on the status.
  EXPECT_TRUE(log.messages("EDIDOverride")[0].starts_with("EDID override on display 2 failed: "));
}

TEST_F(EDIDOverrides, ALeftRecordIsUndoneWhenItsDisplayFirstAppears) {
  const struct {
    const char* what;
    bool experimental;
    std::optional<Bytes> wanted;  // none: the override removed
  } cases[] = {
      {"experimental off: the override goes, even with a previous patch", false, std::nullopt},
      {"experimental on: back to the previous patch", true, named("KEPT").apply(dellEDID())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh model has not seen any display yet, so the online call below counts as A's first
    // appearance. The override and the record are put back too, because the previous case consumed
    // them.
    model_.reset();
    service.overrides[kA] = named("LEFT").apply(dellEDID());
    defaults.setValue(Experimental::defaultsKey, PropertyValue(c.experimental));
    store(EDIDOverrideModel::unconfirmedKey,
          Json{{keyA, EDIDOverrideModel::Unconfirmed{dellEDID(), named("KEPT")}.toJson()}});
    online({kA});
    EXPECT_EQ(overrideOf(kA), c.wanted);
    EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
    online({kA});  // still online: nothing more
    EXPECT_EQ(overrideOf(kA), c.wanted);
  }
}

TEST_F(EDIDOverrides, NothingIsWrittenWhenTheDisplayAlreadyShowsWhatIsWanted) {
  // A's record asks for no override and A has none; B's saved patch is exactly what B shows.
  // Neither needs a write, but A's record is settled all the same and must go.
  store(EDIDOverrideModel::unconfirmedKey, Json{{keyA, EDIDOverrideModel::Unconfirmed{dellEDID(), std::nullopt}.toJson()}});
  store(EDIDOverrideModel::savedKey, Json{{keyB, EDIDOverrideModel::Saved{dellEDID(), named("KEPT")}.toJson()}});
  service.overrides[kB] = named("KEPT").apply(dellEDID());
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  online({kA, kB});
  EXPECT_EQ(service.setCalls, 0);
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
}

TEST_F(EDIDOverrides, AKeptOverrideReturnsWithItsDisplayButNotRightAfterOurOwnWrite) {
  store(EDIDOverrideModel::savedKey, Json{{keyA, EDIDOverrideModel::Saved{dellEDID(), named("KEPT")}.toJson()}});
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  online({kA});
  EXPECT_EQ(overrideOf(kA), named("KEPT").apply(dellEDID()));
  EXPECT_EQ(log.messages("EDIDOverride"), std::vector<std::string>{"Applying the kept EDID override to " + keyA});

  // The display leaves (the override with it) and comes back 29 s after our write: not written.
  const auto backAfter = [&](Duration wait) {
    online({});
    // The fake keeps overrides by display number whether or not the display is online, so the loss
    // on unplugging has to be imitated here.
    service.overrides.erase(kA);
    clock.advance(wait);
    online({kA});
    return overrideOf(kA).has_value();
  };
  // The waits add up: 29 s and then 1 s make 30 s since the write at the start. The skipped
  // attempt at 29 s writes nothing and so does not start the wait anew.
  EXPECT_FALSE(backAfter(29s));
  EXPECT_TRUE(backAfter(1s));  // 30 s after the write
}

TEST_F(EDIDOverrides, WithTheExperimentalSwitchOffKeptOverridesAreNotWritten) {
  store(EDIDOverrideModel::savedKey, Json{{keyA, EDIDOverrideModel::Saved{dellEDID(), named("KEPT")}.toJson()}});
  // The switch is not set in the settings at all, which counts as off.
  online({kA});
  EXPECT_EQ(service.setCalls, 0);
}

TEST_F(EDIDOverrides, LoadCapturesNothingFromADisplayCarryingOurResult) {
  keepOnA(named("KEPT"));
  // Display B shows display A's kept result: that is no display's own EDID.
  service.overrides[kB] = named("KEPT").apply(dellEDID());
  // Capturing these bytes would make a patched EDID pass for B's own, and later patches and
  // reverts would build on it. The model compares what B shows with the results of its patches and
  // leaves the original unknown on a match.
  model().load(kB, keyB);
  EXPECT_FALSE(model().original(keyB));
  model().apply(named("WAIT"), kA, keyA);
  // The same holds for a result that is still counting down and not yet saved.
  service.overrides[kB] = named("WAIT").apply(dellEDID());
  model().load(kB, keyB);
  EXPECT_FALSE(model().original(keyB));
  service.overrides.erase(kB);
  // With the override gone B shows its own bytes again, and a repeated load captures them.
  model().load(kB, keyB);
  EXPECT_EQ(model().original(keyB), dellEDID());
}

TEST_F(EDIDOverrides, RemovingDuringTheCountdownRemovesTheOverrideAndKeepsTheOwnEDIDKnown) {
  keepOnA(named("KEPT"));
  model().apply(named("NEW"), kA, keyA);
  // Unlike a revert, which would return to KEPT, this drops the waiting change and the kept patch
  // together. The own EDID stays known, so another patch can be applied without a new load.
  model().remove(keyA, kA);
  EXPECT_FALSE(model().pending());
  EXPECT_FALSE(overrideOf(kA));
  EXPECT_FALSE(model().patch(keyA));
  EXPECT_EQ(model().original(keyA), dellEDID());
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::savedKey));
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
  const auto calls = service.setCalls;
  // Longer than the 20 s countdown, so a forgotten timer would show up as one more call to the
  // service.
  clock.advance(30s);
  EXPECT_EQ(service.setCalls, calls);  // the countdown is gone
}

TEST_F(EDIDOverrides, WithoutSupportDisplayChangesOnlyFollowTheDisplays) {
  service.supported = false;
  // The record cannot be acted on without support and has to stay, or the change it describes
  // could no longer be undone later.
  store(EDIDOverrideModel::unconfirmedKey, Json{{keyA, EDIDOverrideModel::Unconfirmed{dellEDID(), std::nullopt}.toJson()}});
  online({kA});
  EXPECT_EQ(service.setCalls, 0);
  EXPECT_TRUE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
}

TEST_F(EDIDOverrides, AStoredRecordThatDoesNotReadIsSkippedAndTheOthersStay) {
  store(EDIDOverrideModel::savedKey,
        Json{{keyA, EDIDOverrideModel::Saved{dellEDID(), named("KEPT")}.toJson()},
             {keyB, {{"original", Json::array({1, 2, 300})}, {"patch", named("X").toJson()}}}});
  EXPECT_EQ(model().patch(keyA), named("KEPT"));
  EXPECT_FALSE(model().patch(keyB));
}

TEST_F(EDIDOverrides, ARevertThatFailsLeavesTheRecordForTheNextAppearance) {
  model().load(kA, keyA);
  model().apply(named("TEST"), kA, keyA);
  service.failWithStatus = static_cast<std::int32_t>(0xE00002BC);
  // The countdown ends even though the write fails, so the record is all that still tells of the
  // override on the display.
  model().revert();
  EXPECT_FALSE(model().pending());
  EXPECT_TRUE(stored(EDIDOverrideModel::unconfirmedKey, keyA));
  service.failWithStatus.reset();
  // The undo is written at once although the clock has not moved since apply: the 30 s wait that
  // holds back kept overrides does not hold back this one.
  online({kA});
  EXPECT_FALSE(overrideOf(kA));
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
}

}  // namespace
}  // namespace tarnivox
