/*
 * Exercises BlackoutModel by advancing a virtual clock by hand and comparing its state, its
 * signals and the calls it makes on the blackout service. A request starts a countdown that ends
 * in a cover call, while set and toggle reach the service at once; key presses come back the other
 * way, from the service to the model. Tests on the first fixture use a fake that records calls and
 * refuses displays without a screen. The last fixture puts real BlackoutWindows under the same
 * model.
 */
#include "Features/Blackout/BlackoutModel.hpp"

#include <chrono>
#include <memory>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Blackout/BlackoutWindows.hpp"
#include "Platform/Brightness/BrightnessTestDesk.hpp"
#include "Support/Doubles/FakeBlackoutService.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeBlackoutService;
using Call = FakeBlackoutService::Call;
using Calls = std::vector<std::pair<Call, DisplayID>>;
using Countdown = BlackoutModel::Countdown;

class BlackoutModelTest : public ::testing::Test {
 protected:
  FakeBlackoutService service{{1, 2, 3}};
  VirtualClock clock;
  // Built from the two members above, so it has to stay below them; being last of the three, it is
  // also destroyed first.
  BlackoutModel model{service, clock};

  // Every countdown the model shows, with the time it appeared since the test began.
  struct Shown {
    // An offset from the fixture's start, so expected lists can begin at zero whatever the clock's
    // first instant is.
    Duration at;
    std::optional<Countdown> countdown;
    // Lets a test compare whole vectors, so a missing, extra or late signal fails as well as a
    // wrong number.
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;
  const Instant start = clock.monotonicNow();

  // Call this before the first request, or the opening entry is lost. The handler reads the model
  // while the signal is being emitted, so it also checks that the new value is in place before
  // listeners are told.
  void watchCountdown() {
    QObject::connect(&model, &BlackoutModel::countdownChanged, [this] {
      shown.push_back({clock.monotonicNow() - start, model.countdown()});
    });
  }
};

TEST_F(BlackoutModelTest, ARequestCountsThreeTwoOneAndCoversAfterThreeSeconds) {
  watchCountdown();
  QSignalSpy coveredChanges(&model, &BlackoutModel::coveredChanged);
  model.request(2);
  // One millisecond short of three steps of one second: the last number is still showing and the
  // service has heard nothing.
  clock.advance(2999ms);
  EXPECT_FALSE(model.isOn(2));
  EXPECT_TRUE(service.calls.empty());
  clock.advance(1ms);
  EXPECT_EQ(shown, (std::vector<Shown>{{0s, Countdown{2, 3}},
                                       {1s, Countdown{2, 2}},
                                       {2s, Countdown{2, 1}},
                                       {3s, std::nullopt}}));
  EXPECT_EQ(model.covered(), (BlackoutDisplays{2}));
  EXPECT_EQ(coveredChanges.count(), 1);
  EXPECT_EQ(service.calls, (Calls{{Call::cover, 2}}));
  // A finished countdown leaves no timer behind on the clock.
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(BlackoutModelTest, ASecondRequestDuringTheCountdownCancelsIt) {
  model.request(2);
  clock.advance(2s);
  ASSERT_EQ(model.countdown(), (Countdown{2, 1}));
  model.request(2);
  EXPECT_EQ(model.countdown(), std::nullopt);
  // Only one second of the countdown was left, so a timer that outlived the cancellation would
  // have fired by now.
  clock.advance(10s);
  EXPECT_TRUE(model.covered().empty());
  EXPECT_TRUE(service.calls.empty());
}

TEST_F(BlackoutModelTest, ARequestForAnotherDisplayMovesTheCountdownThere) {
  watchCountdown();
  model.request(1);
  clock.advance(1500ms);
  // The move starts again from 3 and inherits none of the 1.5 s already counted, so display 3 is
  // due at 1500 + 3000 = 4500 ms.
  model.request(3);
  EXPECT_EQ(model.countdown(), (Countdown{3, 3}));
  clock.advance(1500ms);  // where display 1 would have gone black
  EXPECT_TRUE(model.covered().empty());
  clock.advance(1500ms);
  EXPECT_EQ(model.covered(), (BlackoutDisplays{3}));
  EXPECT_EQ(service.calls, (Calls{{Call::cover, 3}}));
  // Moving gives two signals at 1500 ms: first an empty countdown, then the new one. Display 1 got
  // as far as 2, shown at 1000 ms; its next step at 2000 ms must not appear.
  EXPECT_EQ(shown, (std::vector<Shown>{{0ms, Countdown{1, 3}},
                                       {1000ms, Countdown{1, 2}},
                                       {1500ms, std::nullopt},
                                       {1500ms, Countdown{3, 3}},
                                       {2500ms, Countdown{3, 2}},
                                       {3500ms, Countdown{3, 1}},
                                       {4500ms, std::nullopt}}));
}

TEST_F(BlackoutModelTest, CancellingJustBeforeTheLastStepLeavesTheDisplayLit) {
  model.request(1);
  clock.advance(2999ms);
  model.cancelCountdown();
  EXPECT_EQ(model.countdown(), std::nullopt);
  // Checked before time moves on, so it shows that cancelling itself removes the timer, not that
  // the timer fires and does nothing.
  EXPECT_EQ(clock.pendingCount(), 0u);
  clock.advance(5s);
  EXPECT_TRUE(model.covered().empty());
  EXPECT_TRUE(service.calls.empty());
}

TEST_F(BlackoutModelTest, ARequestOnACoveredDisplayUncoversItAtOnce) {
  ASSERT_TRUE(model.set(true, 2));
  model.request(2);
  EXPECT_FALSE(model.isOn(2));
  EXPECT_EQ(model.countdown(), std::nullopt);
  EXPECT_EQ(service.calls, (Calls{{Call::cover, 2}, {Call::uncover, 2}}));
  EXPECT_TRUE(service.black.empty());
}

TEST_F(BlackoutModelTest, SetAndToggleSwitchAtOnceAndTellTheService) {
  QSignalSpy coveredChanges(&model, &BlackoutModel::coveredChanged);
  EXPECT_TRUE(model.set(true, 1));
  EXPECT_TRUE(model.set(true, 1));  // covering again re-fits the window and changes nothing
  EXPECT_EQ(coveredChanges.count(), 1);
  model.toggle(3);
  EXPECT_EQ(model.covered(), (BlackoutDisplays{1, 3}));
  model.toggle(1);
  EXPECT_TRUE(model.set(false, 2));  // not covered: the service is still told
  EXPECT_EQ(model.covered(), (BlackoutDisplays{3}));
  // Five calls reach the service but only three change the covered set: covering 1, covering 3 and
  // uncovering 1. The repeated cover of 1 and the uncover of 2 emit nothing.
  EXPECT_EQ(coveredChanges.count(), 3);
  EXPECT_EQ(service.calls, (Calls{{Call::cover, 1}, {Call::cover, 1}, {Call::cover, 3}, {Call::uncover, 1},
                                  {Call::uncover, 2}}));
  EXPECT_EQ(service.black, (std::set<DisplayID>{3}));
}

TEST_F(BlackoutModelTest, ADisplayWithoutAScreenIsRefusedAndLogged) {
  ScopedLogCapture log;
  QSignalSpy coveredChanges(&model, &BlackoutModel::coveredChanged);
  // The fake's screens are 1, 2 and 3, so it refuses 9; the model passes that on as false and
  // leaves its set and its signal alone.
  EXPECT_FALSE(model.set(true, 9));
  EXPECT_TRUE(model.covered().empty());
  EXPECT_EQ(coveredChanges.count(), 0);
  // Through the countdown the refusal is only logged.
  model.request(9);
  clock.advance(3s);
  EXPECT_EQ(model.countdown(), std::nullopt);
  EXPECT_TRUE(model.covered().empty());
  // One message comes from the direct set and one from the request, which has no return value to
  // report the refusal.
  EXPECT_EQ(log.messages("Blackout"), (std::vector<std::string>{"Display 9 has no screen to black out",
                                                                "Display 9 has no screen to black out"}));
}

TEST_F(BlackoutModelTest, ARefusedCoverOfACoveredDisplayDropsItFromTheCoveredSet) {
  ASSERT_TRUE(model.set(true, 2));
  service.screens.erase(2);
  // Created after the first cover, so the single signal counted below is the drop alone.
  QSignalSpy coveredChanges(&model, &BlackoutModel::coveredChanged);
  EXPECT_FALSE(model.set(true, 2));
  EXPECT_FALSE(model.isOn(2));
  EXPECT_EQ(coveredChanges.count(), 1);
  EXPECT_TRUE(service.black.empty());
}

// However the user ends a display's blackout, its own running countdown ends too, so it does
// not go black again; another display's countdown runs on.
TEST_F(BlackoutModelTest, EndingABlackoutEndsOnlyThatDisplaysCountdown) {
  enum class Ending { chip, command, key };
  struct Case {
    Ending ending;
    DisplayID counting;
    // What is black once any surviving countdown has run out. Display 1 is the one whose blackout
    // is ended, so it is in none of the sets.
    BlackoutDisplays coveredAfterwards;
  };
  for (const auto& [ending, counting, coveredAfterwards] :
       {Case{Ending::chip, 1, {}}, Case{Ending::command, 1, {}}, Case{Ending::key, 1, {}},
        Case{Ending::chip, 2, {2}}, Case{Ending::command, 2, {2}}, Case{Ending::key, 2, {2}}}) {
    // A new service and model for each case, so no covered display carries over. The clock is
    // shared, which does no harm as the cases only advance it by relative amounts.
    FakeBlackoutService windows{{1, 2}};
    BlackoutModel blackout{windows, clock};
    blackout.request(counting);
    clock.advance(1s);
    blackout.set(true, 1);  // a command covers display 1 while the countdown runs
    switch (ending) {
      case Ending::chip:
        // Display 1 is covered by now, so this request uncovers it and starts no countdown, even
        // when its own countdown is still running.
        blackout.request(1);
        break;
      case Ending::command:
        blackout.set(false, 1);
        break;
      case Ending::key:
        windows.pressKey(1);
        break;
    }
    // A scoped enum can't be streamed, so the ending is printed as its number: 0 chip, 1 command,
    // 2 key.
    const auto trace = ::testing::Message() << "ending " << int(ending) << ", counting " << counting;
    EXPECT_FALSE(blackout.isOn(1)) << trace;
    EXPECT_EQ(blackout.isCountingDown(counting), counting != 1) << trace;
    // Two seconds were left, so three are enough: a countdown on display 2 ends in black, and one
    // left on display 1 by mistake would show up here.
    clock.advance(3s);
    EXPECT_EQ(blackout.covered(), coveredAfterwards) << trace;
    EXPECT_EQ(windows.black, coveredAfterwards) << trace;
  }
}

TEST_F(BlackoutModelTest, AKeyOnABlackWindowUncoversThatDisplay) {
  model.set(true, 1);
  model.set(true, 3);
  QSignalSpy coveredChanges(&model, &BlackoutModel::coveredChanged);
  service.pressKey(3);
  EXPECT_EQ(model.covered(), (BlackoutDisplays{1}));
  EXPECT_EQ(coveredChanges.count(), 1);
  // The key press alone closes nothing for good in the model's view: the model answers it with an
  // uncover call of its own.
  EXPECT_EQ(service.calls.back(), (std::pair{Call::uncover, DisplayID{3}}));
}

TEST_F(BlackoutModelTest, DisplayChangesRefitKeptBlackoutsAndDropTheRest) {
  model.set(true, 1);
  model.set(true, 2);
  model.set(true, 3);
  // Display 4 has no blackout, only a countdown, and is absent from the online list below.
  model.request(4);
  service.screens = {1, 2, 5};  // display 3 stays online but has lost its screen
  service.calls.clear();

  model.displaysChanged({1, 3, 5});
  EXPECT_EQ(model.countdown(), std::nullopt);
  EXPECT_EQ(model.covered(), (BlackoutDisplays{1}));
  // Display 1 is online with a screen and is covered again to fit. Display 2 is offline, so it is
  // uncovered although the fake still lists its screen. Display 3 is online but its cover is
  // refused, so an uncover follows. Display 5 was not covered and gets no call.
  EXPECT_EQ(service.calls, (Calls{{Call::cover, 1}, {Call::uncover, 2}, {Call::cover, 3}, {Call::uncover, 3}}));
  EXPECT_EQ(service.black, (std::set<DisplayID>{1}));

  // A countdown of a display that is still online goes on.
  model.request(5);
  clock.advance(1s);
  model.displaysChanged({1, 5});
  EXPECT_EQ(model.countdown(), (Countdown{5, 2}));
  clock.advance(2s);
  EXPECT_EQ(model.covered(), (BlackoutDisplays{1, 5}));
}

TEST_F(BlackoutModelTest, UncoverAllEndsEveryBlackoutAndTheCountdown) {
  model.set(true, 1);
  model.set(true, 2);
  model.set(true, 3);
  model.request(4);
  service.calls.clear();
  model.uncoverAll();
  EXPECT_TRUE(model.covered().empty());
  EXPECT_EQ(model.countdown(), std::nullopt);
  // No uncover for display 4: it was only counting down, so the service never knew of it.
  EXPECT_EQ(service.calls, (Calls{{Call::uncover, 1}, {Call::uncover, 2}, {Call::uncover, 3}}));
  clock.advance(5s);
  EXPECT_TRUE(service.black.empty());
}

TEST_F(BlackoutModelTest, NothingHappensAfterTheModelIsGone) {
  FakeBlackoutService windows{{1}};
  auto shortLived = std::make_unique<BlackoutModel>(windows, clock);
  shortLived->set(true, 1);
  shortLived->request(1);  // uncovers
  shortLived->request(1);  // and counts down again
  shortLived.reset();
  clock.advance(5s);
  // The second request left display 1 uncovered, so it is made black by hand to give the key press
  // a black display.
  windows.black.insert(1);
  windows.pressKey(1);
  // Two calls and no more: neither the countdown's timer nor the key reached the destroyed model.
  EXPECT_EQ(windows.calls, (Calls{{Call::cover, 1}, {Call::uncover, 1}}));
}

TEST_F(BlackoutModelTest, TheTickSetsTheLengthOfEachStep) {
  BlackoutModel fast{service, clock, 250ms};
  fast.request(1);
  // Two ticks of 250 ms take the number from 3 to 1, and the third, at 750 ms, covers the display.
  clock.advance(500ms);
  EXPECT_EQ(fast.countdown(), (Countdown{1, 1}));
  clock.advance(250ms);
  EXPECT_TRUE(fast.isOn(1));
}

// Over the black windows of the desk's window server: the countdown ends in a black window on
// the display's screen, and a key on it brings the display back.
class BlackoutOnTheDesk : public ::testing::Test, protected testing::GammaStack {
 protected:
  VirtualClock clock;
  // Takes windows and gamma from the base class, which is constructed before the members here.
  BlackoutWindows service{windows, clock, &gamma};
  BlackoutModel model{service, clock};
};

TEST_F(BlackoutOnTheDesk, TheCountdownEndsInABlackWindowThatAKeyCloses) {
  // Display 2 starts at x = 1512, as the frame below shows, so 1600 is inside it.
  windows.movePointer({1600, 100});  // on display 2
  model.request(2);
  clock.advance(2999ms);
  EXPECT_EQ(service.window(2), nullptr);
  clock.advance(1ms);
  ASSERT_NE(service.window(2), nullptr);
  EXPECT_EQ(service.window(2)->frame(), Rect(1512, 0, 1920, 1080));
  EXPECT_TRUE(model.isOn(2));

  windows.pressKey({Qt::Key_Escape, Qt::NoModifier, ""});
  // No time passes, so the display has to come back without a delay.
  clock.advance(0s);
  EXPECT_FALSE(model.isOn(2));
  EXPECT_EQ(service.window(2), nullptr);
  EXPECT_TRUE(windows.windows().empty());
}

}  // namespace
}  // namespace tarnivox
