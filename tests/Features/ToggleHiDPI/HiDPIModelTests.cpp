// The HiDPI model over the desk's virtual displays: what it offers, turning HiDPI on through a
// mirrored backing and off again, a turn-off during the settle wait, displays that leave soon
// or late after their backing was made, a relaunch, and refusals.
#include <gmock/gmock.h>

#include "HiDPIDesk.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

class HiDPIModelTest : public testing::HiDPIDesk {
 protected:
  // The id must be on the desk, since the display is used without a check. 0 means that it mirrors
  // nothing.
  DisplayID mirrorOf(DisplayID id) const { return desk.snapshot().display(id)->mirrorOf; }
  std::optional<std::int32_t> currentModeID(DisplayID id) const { return desk.snapshot().display(id)->currentMode; }
};

TEST_F(HiDPIModelTest, OffersTheSwitchOnlyForExternalDisplaysWithoutSharpModes) {
  HiDPIModel model(bridge, repository, defaults, clock);
  const ResolutionGroup plain{1920, 1080, false, {}};
  const ResolutionGroup sharp{960, 540, true, {}};
  struct Case {
    const char* name;
    DisplayID display;
    std::vector<ResolutionGroup> groups;
    bool offered;
  };
  // The switch needs an external display with at least one group and no HiDPI group among them.
  const std::vector<Case> cases{
      {"built-in", 1, {plain}, false},
      {"external, plain groups only", office, {plain}, true},
      {"external, no groups", office, {}, false},
      {"external with a HiDPI group", office, {plain, sharp}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(model.offers(display(c.display), c.groups), c.offered);
  }
  settle(model.set(true, display(office)));
  model.reconcile(repository.displays(), clock.monotonicNow());
  // The same kind of list was refused above while HiDPI was off. Without this exception the sharp
  // modes could take away the switch that turns them off.
  EXPECT_TRUE(model.offers(display(office), {plain, sharp}));  // stays offered while on
  const auto backing = model.backingDisplay(office);
  ASSERT_TRUE(backing);
  EXPECT_FALSE(model.offers(*backing, {plain}));  // one of our own displays
}

TEST_F(HiDPIModelTest, TurningOnMirrorsABackingTwiceTheSizeAndTurningOffRestoresTheMode) {
  HiDPIModel model(bridge, repository, defaults, clock);
  int applied = 0;
  // Counts finished changes: still 0 during the settle wait, 1 once HiDPI is on and 2 after it is
  // off.
  model.onApplied = [&] { ++applied; };
  // The call runs up to its settle wait, so HiDPI already counts as on while the mirroring is
  // still to come.
  auto task = model.set(true, display(office));
  ASSERT_TRUE(model.isOn(office));
  EXPECT_EQ(mirrorOf(office), 0u);  // not before the backing has settled
  EXPECT_EQ(applied, 0);
  settle(std::move(task));
  EXPECT_EQ(applied, 1);

  model.reconcile(repository.displays(), clock.monotonicNow());
  const auto backing = model.backingDisplay(office);
  ASSERT_TRUE(backing);
  EXPECT_TRUE(model.isBacking(backing->id()));
  EXPECT_FALSE(model.isBacking(office));
  EXPECT_EQ(backing->name(), "Office 24 HiDPI");
  EXPECT_EQ(mirrorOf(office), backing->id());
  const Desk now = desk.snapshot();
  const auto* made = now.display(backing->id());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->vendor, 45917u);
  EXPECT_EQ(made->model, 18500u);
  // The serial is worked out from the display's own key, so the same display gets the same serial
  // each time.
  EXPECT_EQ(made->serial, VirtualScreenConfig::stableSerial("hidpi:7789-23305-16843009"));
  std::int64_t widest = 0;
  std::vector<double> rates;
  for (const auto& mode : repository.modes(backing->id())) {
    widest = std::max(widest, mode.pixelWidth);
    // Collects each refresh rate once, in the order of the modes. The backing must offer 60 and 50
    // Hz as the office display does.
    if (std::find(rates.begin(), rates.end(), mode.refreshRate) == rates.end()) rates.push_back(mode.refreshRate);
  }
  // Twice the 1920 pixels of the office display.
  EXPECT_EQ(widest, 3840);
  EXPECT_EQ(rates, (std::vector<double>{60, 50}));
  // The record holds what is needed to go back and to make the backing again: the earlier mode and
  // the backing's config. A scale is left out until there is one to keep.
  const Json record = stored(HiDPIModel::savedKey)[officeKey];
  EXPECT_EQ(record["previousModeID"], 21);
  EXPECT_EQ(record["config"]["width"], 3840);
  EXPECT_EQ(record["config"]["height"], 2160);
  EXPECT_FALSE(record.contains("scale"));

  // Moves the display to another mode first. Otherwise finding mode 21 after turning off would not
  // show that it was restored.
  desk.modify([](Desk& d, auto&) { d.display(office)->currentMode = 23; });
  EXPECT_TRUE(model.set(false, display(office)).isReady());
  EXPECT_FALSE(model.isOn(office));
  EXPECT_FALSE(model.backingDisplay(office));
  EXPECT_EQ(mirrorOf(office), 0u);
  EXPECT_FALSE(desk.snapshot().display(backing->id()));
  EXPECT_EQ(currentModeID(office), 21);
  EXPECT_EQ(stored(HiDPIModel::savedKey), Json::object());
  EXPECT_EQ(applied, 2);
}

TEST_F(HiDPIModelTest, TurningOffDuringTheSettleWaitCancelsUnlessTurnedOnAgainWithinIt) {
  HiDPIModel model(bridge, repository, defaults, clock);
  // Held on to without moving the clock, so the turn-off below comes in the middle of its wait.
  auto cancelled = model.set(true, display(office));
  EXPECT_TRUE(model.set(false, display(office)).isReady());
  // The wait runs out after the turn-off. The task must notice that and end without mirroring, a
  // saved record or an error.
  settle(std::move(cancelled));
  EXPECT_FALSE(model.isOn(office));
  EXPECT_EQ(mirrorOf(office), 0u);
  EXPECT_TRUE(model.saved().empty());
  EXPECT_TRUE(model.errors().empty());
  EXPECT_EQ(desk.snapshot().displays.size(), repository.displays().size());  // the backing is gone

  auto resumed = model.set(true, display(office));
  EXPECT_TRUE(model.set(false, display(office)).isReady());
  // On, off and on again within one wait: this call is ready at once, and the first task's wait,
  // let run out below, ends with HiDPI on.
  EXPECT_TRUE(model.set(true, display(office)).isReady());
  settle(std::move(resumed));
  EXPECT_TRUE(model.isOn(office));
  EXPECT_NE(mirrorOf(office), 0u);
  EXPECT_TRUE(model.saved().contains(officeKey));
}

TEST_F(HiDPIModelTest, ADisplayLeavingSoonAfterItsBackingKeepsHiDPIOffAndOneLeavingLaterGetsItBack) {
  struct Case {
    Duration leavesAfter;
    bool comesBack;
  };
  // The two rows sit on either side of the limit: 9 s after the start still counts as soon, 10 s
  // no longer does.
  for (const auto& c : {Case{9s, false}, Case{10s, true}}) {
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::seconds>(c.leavesAfter).count());
    // Fresh settings for each row, so a record kept by one cannot turn HiDPI on in the next.
    MemorySettingsStore fresh;
    HiDPIModel model(bridge, repository, fresh, clock);
    const Instant start = clock.monotonicNow();
    settle(model.set(true, display(office)));
    // The time is passed in, so the display leaves 9 or 10 s after the start without the clock
    // having to move that far.
    model.reconcile(displaysWithout(office), start + c.leavesAfter);
    EXPECT_FALSE(model.isOn(office));
    // Leaving soon drops the record and leaves an error. Leaving later keeps the record without an
    // error, which is what allows HiDPI to return.
    EXPECT_EQ(model.saved().contains(officeKey), c.comesBack);
    EXPECT_EQ(model.errors().contains(office), !c.comesBack);
    if (!c.comesBack) {
      EXPECT_EQ(model.errors().at(office),
                QStringLiteral(
                    "Экран переподключился, как только включился HiDPI. На таком экране HiDPI не держится."));
    }

    // The display is back a second later. HiDPI comes on again by itself if the record was kept,
    // and stays off if it was dropped.
    model.reconcile(repository.displays(), start + c.leavesAfter + 1s);
    EXPECT_EQ(model.isOn(office), c.comesBack);
    // Here reconcile does the turning on and returns no task to wait for, so the clock is moved by
    // hand.
    clock.advance(HiDPIModel::settleWait);
    EXPECT_EQ(mirrorOf(office) != 0, c.comesBack);
    // The desk is shared by both rows, so the mirroring has to be undone before the next one
    // starts.
    model.tearDown();
    EXPECT_EQ(mirrorOf(office), 0u);
  }
}

TEST_F(HiDPIModelTest, ANewModelTurnsRememberedHiDPIBackOnAtItsFirstReconcile) {
  {
    HiDPIModel first(bridge, repository, defaults, clock);
    settle(first.set(true, display(office)));
    // Ends the mirroring but keeps the stored record, as a quit would. Turning off with the switch
    // would have removed the record.
    first.tearDown();
  }
  EXPECT_EQ(mirrorOf(office), 0u);
  // Noted to check that the backing is made again from the remembered config, with its serial
  // unchanged.
  const auto serial = stored(HiDPIModel::savedKey)[officeKey]["config"]["serialNum"];
  HiDPIModel later(bridge, repository, defaults, clock);
  // Remembered state coming back is told apart from a change someone asked for.
  int applied = 0;
  int reapplied = 0;
  // Both callbacks are in place before the first reconcile, since that is the call that brings
  // HiDPI back.
  later.onApplied = [&] { ++applied; };
  later.onReapplied = [&] { ++reapplied; };
  later.reconcile(repository.displays(), clock.monotonicNow());
  clock.advance(HiDPIModel::settleWait);
  EXPECT_TRUE(later.isOn(office));
  EXPECT_NE(mirrorOf(office), 0u);
  EXPECT_EQ(stored(HiDPIModel::savedKey)[officeKey]["config"]["serialNum"], serial);
  EXPECT_EQ(reapplied, 1);
  EXPECT_EQ(applied, 0);
  // Turned off and on again by the switch: that is a change.
  EXPECT_TRUE(later.set(false, display(office)).isReady());
  settle(later.set(true, display(office)));
  // One for the turn-off and one for the turn-on; the count for remembered state does not move.
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(reapplied, 1);
  later.tearDown();
}

TEST_F(HiDPIModelTest, UnreadableRememberedStateStartsEmpty) {
  // Broken JSON, JSON that is not an object, and a record without its config: each leaves nothing
  // remembered.
  for (const std::string text : {"{", "[]", R"({"7789-23305-16843009": {"previousModeID": 21}})"}) {
    SCOPED_TRACE(text);
    store(HiDPIModel::savedKey, text);
    HiDPIModel model(bridge, repository, defaults, clock);
    EXPECT_TRUE(model.saved().empty());
  }
}

TEST_F(HiDPIModelTest, AKeptScaleWithASideOutsideTheLimitIsDroppedAndTheRecordKept) {
  {
    // Lets a model write a complete record, so the rows below differ from a good one in the scale
    // alone.
    HiDPIModel first(bridge, repository, defaults, clock);
    settle(first.set(true, display(office)));
    first.tearDown();
  }
  const Json record = stored(HiDPIModel::savedKey)[officeKey];
  struct Case {
    Json scale;
    std::optional<PixelSize> kept;
  };
  // 65536 is one past the largest side and 0 is below the smallest. One bad side drops the whole
  // scale, even when the other is fine.
  for (const auto& c : {Case{{{"width", 2880}, {"height", 1620}}, PixelSize{2880, 1620}},
                        Case{{{"width", 65536}, {"height", 1620}}, std::nullopt},
                        Case{{{"width", 2880}, {"height", 0}}, std::nullopt}}) {
    SCOPED_TRACE(c.scale.dump());
    // Starts after the first model is done, so it catches just what reading the changed record
    // logs.
    ScopedLogCapture capture;
    Json changed = record;
    changed["scale"] = c.scale;
    store(HiDPIModel::savedKey, Json{{officeKey, changed}}.dump());
    HiDPIModel model(bridge, repository, defaults, clock);
    ASSERT_TRUE(model.saved().contains(officeKey));
    EXPECT_EQ(model.saved().at(officeKey).scale, c.kept);
    // A kept scale is read quietly; a dropped one leaves a log entry.
    EXPECT_EQ(capture.messages("HiDPI").empty(), c.kept.has_value());
  }
}

TEST_F(HiDPIModelTest, ADisplayMirroringAnotherIsRefusedWithTheMirrorText) {
  // Set on the desk directly, as if the mirroring had been arranged before HiDPI was asked for.
  desk.modify([](Desk& d, auto&) { d.display(office)->mirrorOf = 2; });
  HiDPIModel model(bridge, repository, defaults, clock);
  // Ready without moving the clock: the refusal comes before any settle wait, and HiDPI stays off.
  EXPECT_TRUE(model.set(true, display(office)).isReady());
  EXPECT_FALSE(model.isOn(office));
  EXPECT_EQ(model.errors().at(office),
            QStringLiteral("Экран уже зеркалирует другой. Выключите зеркалирование на «Столе» и включите HiDPI "
                           "снова."));
  // Turning it on again clears the line before trying.
  desk.modify([](Desk& d, auto&) { d.display(office)->mirrorOf = 0; });
  settle(model.set(true, display(office)));
  EXPECT_TRUE(model.isOn(office));
  EXPECT_FALSE(model.errors().contains(office));
}

}  // namespace
}  // namespace tarnivox
