// Smooth scale through the HiDPI backing, on the virtual clock: the range, a change waiting 15 s
// for the user to keep it, kept and confirmed changes, widths above the native one, changes in a
// row, another display's waiting change, turning HiDPI off during the countdown, and failures.
#include <gmock/gmock.h>

#include "HiDPIDesk.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

class HiDPIScaleTest : public testing::HiDPIDesk {
 protected:
  static constexpr DisplayID dell = 2;
  // Groups without a HiDPI one: the switch and the scale are offered for any external display.
  const std::vector<ResolutionGroup> plainGroups{{1920, 1080, false, {}}};

  HiDPIModel model{bridge, repository, defaults, clock};

  void turnOn(DisplayID id) {
    settle(model.set(true, display(id)));
    model.reconcile(repository.displays(), clock.monotonicNow());
    ASSERT_TRUE(model.backingDisplay(id)) << id;
  }
  // What the display's backing shows now, as the model reads it.
  std::optional<CustomResolution> shown(DisplayID id) const {
    const auto backing = model.backingDisplay(id);
    if (!backing) return std::nullopt;
    const auto mode = display(backing->id()).currentMode();
    if (!mode) return std::nullopt;
    return CustomResolution{mode->width, mode->height, mode->isHiDPI()};
  }
  // Starts an unconfirmed or confirmed change and lets the backing switch.
  void scale(DisplayID id, std::int64_t width, bool confirmed = false) {
    auto task = model.setScale(width, display(id), plainGroups, confirmed);
    clock.advance(HiDPIModel::switchWait);
    EXPECT_TRUE(task.isReady());
  }
  void tick() { clock.advance(1s); }
  Json storedScale() const {
    const Json record = stored(HiDPIModel::savedKey)[officeKey];
    return record.contains("scale") ? record["scale"] : Json();
  }
};

TEST_F(HiDPIScaleTest, TheRangeComesFromTheRememberedBackingOrTheLargestUsableModeAndOnlyWhereOffered) {
  const auto scale = model.smoothScale(display(office), plainGroups);
  ASSERT_TRUE(scale);
  EXPECT_EQ(scale->native, (PixelSize{1920, 1080}));
  EXPECT_EQ(scale->maxPixels, (PixelSize{3840, 2160}));
  EXPECT_EQ(scale->range(), (SmoothScale::Range{960, 3840}));
  EXPECT_FALSE(model.smoothScale(display(1), plainGroups));                               // built in
  EXPECT_FALSE(model.smoothScale(display(office), {{960, 540, true, {}}}));  // has sharp modes

  // With HiDPI remembered, the backing's size counts, not the panel's modes.
  turnOn(office);
  desk.modify([](Desk& d, auto&) { d.display(office)->modes.resize(1); });
  EXPECT_EQ(model.smoothScale(display(office), plainGroups)->native, (PixelSize{1920, 1080}));
}

TEST_F(HiDPIScaleTest, AnUnconfirmedChangeCountsDownFifteenSecondsAndThenGoesBack) {
  turnOn(office);
  const auto before = shown(office);
  ASSERT_TRUE(before);
  int applied = 0;
  model.onApplied = [&] { ++applied; };

  scale(office, 1440);
  const CustomResolution target{1440, 810, true};
  EXPECT_EQ(shown(office), target);
  EXPECT_EQ(model.pendingScale(), (HiDPIModel::PendingScale{office, target, before, 15}));
  EXPECT_EQ(applied, 1);
  for (int left = 14; left >= 0; --left) {
    tick();
    ASSERT_TRUE(model.pendingScale());
    EXPECT_EQ(model.pendingScale()->secondsLeft, left);
    EXPECT_EQ(shown(office), target);  // the switch back waits for the backing like any other
  }
  clock.advance(HiDPIModel::switchWait);
  EXPECT_EQ(shown(office), before);
  EXPECT_FALSE(model.pendingScale());
  EXPECT_EQ(storedScale(), Json());
  EXPECT_EQ(applied, 2);
}

TEST_F(HiDPIScaleTest, AKeptChangeIsStoredInBackingPixelsAndStaysAModeOfTheBacking) {
  turnOn(office);
  scale(office, 1700);  // not among the backing's standard sizes
  const CustomResolution target{1700, 956, true};
  EXPECT_EQ(shown(office), target);
  tick();
  model.keepScale();
  EXPECT_FALSE(model.pendingScale());
  EXPECT_EQ(storedScale(), (Json{{"width", 3400}, {"height", 1912}}));
  EXPECT_TRUE(has(pixelSizes(model.backingDisplay(office)->id()), {3400, 1912}));
  clock.advance(30s);
  EXPECT_EQ(shown(office), target);  // no countdown is left to undo it

  // The acceptance size: 1440 points wide is 2880 × 1620 backing pixels.
  scale(office, 1440);
  model.keepScale();
  EXPECT_EQ(storedScale(), (Json{{"width", 2880}, {"height", 1620}}));
}

TEST_F(HiDPIScaleTest, AKeptSizeComesBackWithTheBackingAfterARelaunchButNotAfterTurningHiDPIOffAndOn) {
  turnOn(office);
  scale(office, 1700, true);
  model.tearDown();
  {
    HiDPIModel later(bridge, repository, defaults, clock);
    later.reconcile(repository.displays(), clock.monotonicNow());
    clock.advance(HiDPIModel::settleWait);
    later.reconcile(repository.displays(), clock.monotonicNow());
    ASSERT_TRUE(later.backingDisplay(office));
    EXPECT_TRUE(has(pixelSizes(later.backingDisplay(office)->id()), {3400, 1912}));

    EXPECT_TRUE(later.set(false, display(office)).isReady());
    settle(later.set(true, display(office)));
    later.reconcile(repository.displays(), clock.monotonicNow());
    ASSERT_TRUE(later.backingDisplay(office));
    EXPECT_FALSE(has(pixelSizes(later.backingDisplay(office)->id()), {3400, 1912}));
    later.tearDown();
  }
}

TEST_F(HiDPIScaleTest, TheBackingKeepsItsRefreshRateWhereTheNewSizeOffersIt) {
  turnOn(office);
  const DisplayID backing = model.backingDisplay(office)->id();
  for (const auto& mode : repository.modes(backing))
    if (mode.refreshRate == 50 && mode.isHiDPI()) {
      repository.apply(mode, backing);
      break;
    }
  scale(office, 1440);
  const auto now = display(backing).currentMode();
  ASSERT_TRUE(now);
  EXPECT_EQ(now->width, 1440);
  EXPECT_EQ(now->refreshRate, 50);
}

TEST_F(HiDPIScaleTest, AConfirmedChangeTurnsHiDPIOnFirstAndIsStoredAtOnce) {
  auto task = model.setScale(1440, display(office), plainGroups, true);
  clock.advance(HiDPIModel::settleWait);
  EXPECT_TRUE(model.isOn(office));
  EXPECT_FALSE(task.isReady());
  clock.advance(HiDPIModel::switchWait);
  EXPECT_TRUE(task.isReady());
  EXPECT_FALSE(model.pendingScale());
  EXPECT_EQ(storedScale(), (Json{{"width", 2880}, {"height", 1620}}));
  model.reconcile(repository.displays(), clock.monotonicNow());
  EXPECT_EQ(shown(office), (CustomResolution{1440, 810, true}));
}

// A slider change on a display without HiDPI turns HiDPI on through the backing; the change is
// HiDPI and size together, so every way of not keeping it leaves the display as it was: no
// backing, no mirroring, its own mode, nothing remembered for the next start.
TEST_F(HiDPIScaleTest, AChangeThatTurnedHiDPIOnGoesBackToHiDPIOffUnlessKept) {
  enum class End { countdown, revertButton, anotherDisplaysChange, quit, displayLeaves, keep };
  struct Case {
    const char* name;
    End end;
  };
  for (const auto& c : {Case{"the countdown runs out", End::countdown}, Case{"«Вернуть»", End::revertButton},
                        Case{"another display's change", End::anotherDisplaysChange},
                        Case{"quit during the countdown", End::quit},
                        Case{"the display leaves during the countdown", End::displayLeaves},
                        Case{"kept", End::keep}}) {
    SCOPED_TRACE(c.name);
    DeskState fresh{DeskFile::builtIn("/tmp")};
    CGVirtualDisplayBridge freshBridge{fresh};
    CGDisplayRepository freshRepository{fresh};
    MemorySettingsStore freshDefaults;
    HiDPIModel scaled{freshBridge, freshRepository, freshDefaults, clock};
    const auto officeDisplay = testing::listedDisplay(freshRepository, office);
    const auto modeBefore = officeDisplay.currentMode()->id;
    int applied = 0;
    scaled.onApplied = [&] { ++applied; };
    const auto remembered = [&] {
      const auto stored = freshDefaults.data(HiDPIModel::savedKey);
      return stored && Json::parse(std::string(stored->begin(), stored->end())).contains(officeKey);
    };

    auto task = scaled.setScale(1280, officeDisplay, plainGroups, false);
    clock.advance(HiDPIModel::settleWait);
    clock.advance(HiDPIModel::switchWait);
    ASSERT_TRUE(task.isReady());
    ASSERT_TRUE(scaled.isOn(office));
    ASSERT_TRUE(scaled.pendingScale());
    EXPECT_TRUE(scaled.pendingScale()->turnedOn);
    // Not remembered while it waits: a start now would not bring it back.
    EXPECT_FALSE(remembered());
    // A second change before the first is kept still goes back to HiDPI off.
    scaled.reconcile(freshRepository.displays(), clock.monotonicNow());
    auto second = scaled.setScale(1440, officeDisplay, plainGroups, false);
    clock.advance(HiDPIModel::switchWait);
    ASSERT_TRUE(second.isReady());
    ASSERT_TRUE(scaled.pendingScale());
    EXPECT_TRUE(scaled.pendingScale()->turnedOn);

    switch (c.end) {
      case End::countdown:
        clock.advance(std::chrono::seconds(HiDPIModel::confirmSeconds));
        break;
      case End::revertButton:
        EXPECT_TRUE(scaled.revertScale().isReady());
        break;
      case End::anotherDisplaysChange: {
        auto other = scaled.setScale(3200, testing::listedDisplay(freshRepository, dell), plainGroups, true);
        clock.advance(HiDPIModel::settleWait);
        clock.advance(HiDPIModel::switchWait);
        EXPECT_TRUE(other.isReady());
        scaled.tearDown();
        break;
      }
      case End::quit:
        scaled.tearDown();
        break;
      case End::displayLeaves:
        clock.advance(HiDPIModel::shortestStay);  // long enough after the backing came
        scaled.reconcile(testing::listedDisplaysWithout(freshRepository, office), clock.monotonicNow());
        clock.advance(std::chrono::seconds(HiDPIModel::confirmSeconds));
        scaled.reconcile(freshRepository.displays(), clock.monotonicNow());  // and comes back
        clock.advance(HiDPIModel::settleWait);
        break;
      case End::keep:
        scaled.keepScale();
        break;
    }
    clock.advance(30s);
    EXPECT_FALSE(scaled.pendingScale());
    if (c.end == End::keep) {
      EXPECT_TRUE(scaled.isOn(office));
      EXPECT_TRUE(remembered());
      scaled.tearDown();
      continue;
    }
    EXPECT_FALSE(scaled.isOn(office));
    EXPECT_FALSE(remembered());
    EXPECT_EQ(fresh.snapshot().display(office)->mirrorOf, 0u);
    EXPECT_EQ(testing::listedDisplay(freshRepository, office).currentMode()->id, modeBefore);
    const auto displays = freshRepository.displays();
    EXPECT_FALSE(std::any_of(displays.begin(), displays.end(),
                             [](const Display& d) { return d.name() == "Office 24 HiDPI"; }));
    if (c.end != End::quit) {
      EXPECT_GE(applied, 3);  // on, the switch, off
    }
  }
}

TEST_F(HiDPIScaleTest, AWidthAboveTheNativeOneSwitchesToAPlainModeOfThatWidth) {
  turnOn(office);
  scale(office, 2400, true);
  EXPECT_EQ(shown(office), (CustomResolution{2400, 1350, false}));
  EXPECT_TRUE(model.errors().empty());
  EXPECT_EQ(storedScale(), (Json{{"width", 2400}, {"height", 1350}}));
}

TEST_F(HiDPIScaleTest, ChangesInARowGoBackToTheSizeBeforeTheFirstAndReturningThereEndsTheWait) {
  turnOn(office);
  const auto before = shown(office);
  scale(office, 1440);
  tick();
  scale(office, 1700);
  EXPECT_EQ(model.pendingScale()->previous, before);
  EXPECT_EQ(model.pendingScale()->secondsLeft, 15);  // a new change starts a new countdown
  auto revert = model.revertScale();
  clock.advance(HiDPIModel::switchWait);
  EXPECT_TRUE(revert.isReady());
  EXPECT_EQ(shown(office), before);
  EXPECT_FALSE(model.pendingScale());

  // Dragging back to where it was before the change switches back and ends the wait at once.
  scale(office, 1440);
  auto back = model.setScale(before->width, display(office), plainGroups, false);
  clock.advance(HiDPIModel::switchWait);
  EXPECT_TRUE(back.isReady());
  EXPECT_EQ(shown(office), before);
  EXPECT_FALSE(model.pendingScale());
  // The size already shown, with nothing waiting, changes nothing.
  const auto journal = desk.journal().size();
  EXPECT_TRUE(model.setScale(before->width, display(office), plainGroups, false).isReady());
  EXPECT_EQ(desk.journal().size(), journal);
}

TEST_F(HiDPIScaleTest, ARequestForAnotherDisplayFirstTakesBackTheWaitingChange) {
  turnOn(office);
  turnOn(dell);
  const auto officeBefore = shown(office);
  scale(office, 1440);
  ASSERT_EQ(model.pendingScale()->display, office);

  auto other = model.setScale(3200, display(dell), plainGroups, false);
  clock.advance(HiDPIModel::switchWait);  // the office's switch back
  EXPECT_EQ(shown(office), officeBefore);
  clock.advance(HiDPIModel::switchWait);  // then the Dell's own
  EXPECT_TRUE(other.isReady());
  EXPECT_EQ(shown(dell), (CustomResolution{3200, 1800, true}));
  ASSERT_TRUE(model.pendingScale());
  EXPECT_EQ(model.pendingScale()->display, dell);
}

TEST_F(HiDPIScaleTest, ARequestForTheSizeAnotherDisplayAlreadyShowsLeavesTheWaitingChangeAlone) {
  turnOn(office);
  turnOn(dell);
  const auto dellNow = shown(dell);
  ASSERT_TRUE(dellNow);
  scale(office, 1440);
  const auto pending = model.pendingScale();

  auto same = model.setScale(dellNow->width, display(dell), plainGroups, false);
  clock.advance(HiDPIModel::switchWait);
  EXPECT_TRUE(same.isReady());
  EXPECT_EQ(model.pendingScale(), pending);
  EXPECT_EQ(shown(office), (CustomResolution{1440, 810, true}));
  EXPECT_EQ(shown(dell), dellNow);
}

TEST_F(HiDPIScaleTest, TurningHiDPIOffDuringTheCountdownEndsItWithoutASwitchBack) {
  turnOn(office);
  scale(office, 1440);
  tick();
  const auto backing = model.backingDisplay(office)->id();
  EXPECT_TRUE(model.set(false, display(office)).isReady());
  EXPECT_FALSE(model.pendingScale());
  const auto journal = desk.journal().size();
  clock.advance(20s);
  EXPECT_EQ(desk.journal().size(), journal);  // nothing more is switched
  EXPECT_FALSE(desk.snapshot().display(backing));
}

TEST_F(HiDPIScaleTest, TearDownEndsTheCountdown) {
  turnOn(office);
  scale(office, 1440);
  model.tearDown();
  EXPECT_FALSE(model.pendingScale());
  clock.advance(20s);
  EXPECT_FALSE(model.pendingScale());
}

TEST_F(HiDPIScaleTest, ABackingWithoutTheSizeShowsTheScaleErrorAndNothingWaits) {
  turnOn(office);
  const auto before = shown(office);
  desk.modify([](Desk& d, auto&) { d.refusesVirtualDisplaySettings = true; });
  scale(office, 1700);
  EXPECT_EQ(model.errors().at(office), QStringLiteral("Не удалось поменять масштаб"));
  EXPECT_FALSE(model.pendingScale());
  EXPECT_EQ(shown(office), before);
  EXPECT_THAT(log.messages("HiDPI"), ::testing::Contains(::testing::HasSubstr("offers no 1700x956@hidpi")));

  // The next request clears the line before it switches.
  desk.modify([](Desk& d, auto&) { d.refusesVirtualDisplaySettings = false; });
  scale(office, 1700);
  EXPECT_FALSE(model.errors().contains(office));
  EXPECT_EQ(shown(office), (CustomResolution{1700, 956, true}));
}

TEST_F(HiDPIScaleTest, ARequestThatCannotTurnHiDPIOnDoesNothingElse) {
  desk.modify([](Desk& d, auto&) { d.display(office)->mirrorOf = 2; });
  EXPECT_TRUE(model.setScale(1440, display(office), plainGroups, false).isReady());
  EXPECT_FALSE(model.isOn(office));
  EXPECT_FALSE(model.pendingScale());
  EXPECT_TRUE(model.errors().contains(office));
}

}  // namespace
}  // namespace tarnivox
