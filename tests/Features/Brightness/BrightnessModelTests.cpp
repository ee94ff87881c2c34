/*
 * Exercises the model that holds the brightness level and backend of each display on top of a
 * brightness service. A level set by the user is limited, published and written, and a successful
 * write then runs onChange and writes the levels that syncTargets returns. A change noticed from
 * outside, by notification or by the poll, asks syncTargets but skips onChange, and follow() runs
 * neither hook. Small differences are ignored so that displays do not keep answering each other.
 * The fake service records the writes, and the virtual clock decides when the poll runs.
 */
#include "Features/Brightness/BrightnessModel.hpp"

#include <chrono>
#include <cmath>
#include <limits>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/Doubles/FakeLightServices.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrightnessService;

class BrightnessModelTest : public ::testing::Test {
 protected:
  FakeBrightnessService service;
  VirtualClock clock;
  BrightnessModel model{service, clock};
  std::vector<std::pair<DisplayID, Brightness>> changes;  // what onChange saw
  std::vector<DisplayID> syncAsked;

  // Installs hooks that record their calls. The targets are captured by value because the hook
  // outlives this call, and the same ones are returned whichever display changed.
  void hookUp(BrightnessLevels targets) {
    model.onChange = [this](DisplayID display, Brightness level) { changes.emplace_back(display, level); };
    model.syncTargets = [this, targets](DisplayID display, Brightness) {
      syncAsked.push_back(display);
      return targets;
    };
  }
};

TEST_F(BrightnessModelTest, SetLimitsTheLevelPublishesItAndWritesIt) {
  service.levels = {{7, Brightness(0.3f)}};
  struct Case {
    float value;
    float stored;
  };
  // The value is limited to 0 to 1 before it is published or written. Not-a-number needs a rule of
  // its own, as it compares false with both limits; here it becomes 0.
  for (const auto& [value, stored] : {Case{1.7f, 1}, Case{std::numeric_limits<float>::quiet_NaN(), 0},
                                      Case{-0.2f, 0}, Case{0.42f, 0.42f}}) {
    model.set(value, 7);
    EXPECT_EQ(model.levels().at(7).value(), stored) << value;
    EXPECT_EQ(service.levels.at(7).value(), stored) << value;
  }
}

TEST_F(BrightnessModelTest, StepsMoveToTheNextGridPointOfTheServicesLevel) {
  struct Case {
    float from;
    bool up, fine;
    float to;
  };
  // The grid has sixteenths, or sixty-fourths for fine steps. 0.51 is 8.16 sixteenths, so down
  // goes to 8/16 = 0.5 and up to 9/16 = 0.5625, while 0.5 is on the grid and moves a whole step.
  // At either end the level stays but the key still counts as handled.
  for (const auto& [from, up, fine, to] : {
           Case{0.5f, true, false, 0.5625f},
           Case{0.5f, false, false, 0.4375f},
           Case{0.51f, false, false, 0.5f},
           Case{0.51f, true, false, 0.5625f},
           Case{1, true, false, 1},
           Case{0, false, false, 0},
           Case{0.5f, true, true, 0.515625f},
       }) {
    service.levels = {{7, Brightness(from)}};
    EXPECT_TRUE(model.step(up, fine, 7));
    EXPECT_EQ(service.levels.at(7).value(), to) << from << (up ? " up" : " down");
  }
  // The service's level counts, not the published one.
  service.levels = {{7, Brightness(0.25f)}};
  model.set(0.9f, 7);
  // Changes the service without telling the model, which still publishes 0.9. The step gives 0.25
  // + 0.0625 = 0.3125; from 0.9 it would have been 0.9375.
  service.levels[7] = Brightness(0.25f);
  model.step(true, false, 7);
  EXPECT_EQ(model.levels().at(7).value(), 0.3125f);
}

TEST_F(BrightnessModelTest, StepOnAnUnreadableDisplayIsNotHandled) {
  hookUp({});
  // Display 9 has no level in the service, so there is nothing to step from. The false result lets
  // a caller try another display.
  EXPECT_FALSE(model.step(true, false, 9));
  EXPECT_TRUE(service.setCalls.empty());
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(model.levels().empty());
}

TEST_F(BrightnessModelTest, AFailedWriteShowsTheDisplaysOwnLevelAgainLogsAndRunsNoHook) {
  service.levels = {{7, Brightness(0.2f)}};
  // Makes the fake refuse writes, while its level of 0.2 can still be read. That is the level the
  // model falls back to.
  service.failWithStatus = -536870201;
  hookUp({{8, Brightness(0.5f)}});
  // Both the capture and the spy have to exist before set(), or they would miss what it logs and
  // emits.
  ScopedLogCapture log;
  QSignalSpy published(&model, &BrightnessModel::levelsChanged);
  model.set(0.6f, 7);
  EXPECT_EQ(model.levels().at(7).value(), 0.2f);
  EXPECT_EQ(published.size(), 2);  // the level asked for, then the one the display kept
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(syncAsked.empty());
  ASSERT_EQ(log.messages("Brightness").size(), 1u);
  EXPECT_EQ(log.messages("Brightness")[0], "Set brightness failed for display 7: BrightnessError.failed(-536870201)");
  EXPECT_EQ(log.records()[0].level, LogLevel::error);
}

TEST_F(BrightnessModelTest, AChangeRunsTheHookThenWritesEverySyncTargetWithoutFeedingBack) {
  service.levels = {{7, Brightness(0.2f)}, {8, Brightness(0.2f)}};
  // 9 cannot be written; 7 is the changed display itself.
  hookUp({{7, Brightness(0.45f)}, {8, Brightness(0.3f)}, {9, Brightness(0.1f)}});
  std::vector<std::string> order;
  // Both hooks from hookUp() are replaced to record their order as well. The targets stay the
  // same.
  model.onChange = [&](DisplayID display, Brightness level) {
    order.push_back("change");
    changes.emplace_back(display, level);
  };
  model.syncTargets = [&](DisplayID, Brightness) {
    order.push_back("targets");
    return BrightnessLevels{{7, Brightness(0.45f)}, {8, Brightness(0.3f)}, {9, Brightness(0.1f)}};
  };
  ScopedLogCapture log;
  model.set(0.5f, 7);
  EXPECT_EQ(order, (std::vector<std::string>{"change", "targets"}));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (std::pair<DisplayID, Brightness>{7, Brightness(0.5f)}));
  // Display 7 is written twice, first with the level asked for and then with its own target of
  // 0.45. Neither that write nor the one to 8 runs the hooks again, or the sync would loop. The
  // refused write to 9 does not appear.
  const std::vector<std::pair<DisplayID, Brightness>> written{{7, Brightness(0.5f)}, {7, Brightness(0.45f)},
                                                              {8, Brightness(0.3f)}};
  EXPECT_EQ(service.setCalls, written);
  EXPECT_FALSE(model.levels().contains(9));  // published before the write, gone when it failed
  EXPECT_EQ(log.messages("Brightness"), std::vector<std::string>{"Set brightness failed for display 9: BrightnessError.unsupported"});
}

TEST_F(BrightnessModelTest, RefreshReadsLevelAndBackendAndForgetsWhatTheServiceNoLongerKnows) {
  // Display 1 has a level but no backend entry and comes out as hardware. Display 3 has a backend
  // but no level, so it appears among the backends only.
  service.levels = {{1, Brightness(0.4f)}, {2, Brightness(0.7f)}};
  service.backends = {{2, BrightnessBackend::ddc}, {3, BrightnessBackend::pending}};
  QSignalSpy levels(&model, &BrightnessModel::levelsChanged);
  for (DisplayID display : {1u, 2u, 3u}) model.refresh(display);
  EXPECT_EQ(model.levels(), (BrightnessLevels{{1, Brightness(0.4f)}, {2, Brightness(0.7f)}}));
  EXPECT_EQ(model.backends(), (BrightnessBackends{{1, BrightnessBackend::hardware}, {2, BrightnessBackend::ddc},
                                                  {3, BrightnessBackend::pending}}));
  // refresh() also starts observing the display, which is how later changes from outside reach the
  // model.
  EXPECT_TRUE(service.isObserved(1));
  // Three refreshes give two signals, because display 3 brought no level to publish.
  EXPECT_EQ(levels.size(), 2);
  model.refresh(1);
  EXPECT_EQ(levels.size(), 2);  // nothing changed, nothing told

  // Losing the level is enough to drop the display's backend too.
  service.levels.erase(1);
  model.refresh(1);
  EXPECT_FALSE(model.levels().contains(1));
  EXPECT_FALSE(model.backends().contains(1));
}

TEST_F(BrightnessModelTest, OutsideChangesUnderTheThresholdAreIgnoredAndOthersReachOnlyTheSyncTargets) {
  service.levels = {{1, Brightness(0.5f)}, {2, Brightness(0.5f)}};
  // Has to come before changeExternally(), since it is this call that registers the observer. The
  // hooks are set afterwards to record only the changes below.
  model.refresh(1);
  hookUp({{2, Brightness(0.8f)}});
  // The threshold is 0.002. A move of 0.001 is not even published, while the move to 0.51 is
  // published and passed on to display 2.
  service.changeExternally(1, Brightness(0.501f));
  EXPECT_EQ(model.levels().at(1).value(), 0.5f);
  EXPECT_TRUE(syncAsked.empty());
  service.changeExternally(1, Brightness(0.51f));
  EXPECT_EQ(model.levels().at(1).value(), 0.51f);
  EXPECT_EQ(syncAsked, std::vector<DisplayID>{1});
  EXPECT_EQ(service.levels.at(2).value(), 0.8f);
  EXPECT_TRUE(changes.empty());
  // Exactly the threshold counts as a change (from 0, where the difference is exact).
  service.changeExternally(1, Brightness(0));
  service.changeExternally(1, Brightness(0.002f));
  EXPECT_EQ(model.levels().at(1).value(), 0.002f);
}

TEST_F(BrightnessModelTest, FollowSkipsLevelsItAlmostHoldsAndRunsNoHook) {
  service.levels = {{1, Brightness(0.5f)}, {2, Brightness(0.5f)}};
  model.refresh(1);
  // If follow() asked for sync targets, this one would show up as an extra write of 0 to display
  // 1.
  hookUp({{1, Brightness(0)}});
  // Display 1 is only 0.0015 from the level it holds, under the 0.002 threshold, so it is not
  // written. Display 2 has to move and is.
  model.follow({{1, Brightness(0.5015f)}, {2, Brightness(0.2f)}});
  EXPECT_EQ(service.setCalls, (std::vector<std::pair<DisplayID, Brightness>>{{2, Brightness(0.2f)}}));
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(syncAsked.empty());
}

TEST_F(BrightnessModelTest, ThePollReReadsOnlyPanelDisplaysEverySecond) {
  service.levels = {{1, Brightness(0.5f)}, {2, Brightness(0.5f)}, {3, Brightness(0.5f)}, {4, Brightness(0.5f)}};
  // Display 1 has no entry and counts as hardware, which makes it the only one here that the poll
  // reads again.
  service.backends = {{2, BrightnessBackend::ddc}, {3, BrightnessBackend::software}, {4, BrightnessBackend::pending}};
  for (DisplayID display : {1u, 2u, 3u, 4u}) model.refresh(display);
  hookUp({{9, Brightness(0.3f)}});
  model.setPollsExternalChanges(true);

  // Levels that moved without a notification.
  for (DisplayID display : {1u, 2u, 3u, 4u}) service.levels[display] = Brightness(0.501f);
  clock.advance(1s);
  EXPECT_TRUE(syncAsked.empty());  // 0.001 is no change
  for (DisplayID display : {1u, 2u, 3u, 4u}) service.levels[display] = Brightness(0.51f);
  // The first pass came at 1 s. Stopping 1 ms short of the next one shows that the second pass
  // comes at 2 s and no sooner.
  clock.advance(999ms);
  EXPECT_TRUE(syncAsked.empty());
  clock.advance(1ms);
  EXPECT_EQ(syncAsked, std::vector<DisplayID>{1});
  EXPECT_EQ(model.levels().at(1).value(), 0.51f);
  for (DisplayID display : {2u, 3u, 4u}) EXPECT_EQ(model.levels().at(display).value(), 0.5f);
  EXPECT_TRUE(changes.empty());
}

TEST_F(BrightnessModelTest, ThePollRunsOnceHoweverOftenItIsSwitchedOnAndEndsWhenSwitchedOff) {
  service.levels = {{1, Brightness(0.5f)}};
  model.refresh(1);
  hookUp({});
  model.setPollsExternalChanges(true);
  model.setPollsExternalChanges(true);
  model.setPollsExternalChanges(false);
  model.setPollsExternalChanges(true);
  clock.runDue();  // the stopped poll's last pass
  // A single waiting task is left after on, on, off and on again. A second one would double the
  // reads.
  EXPECT_EQ(clock.pendingCount(), 1u);
  EXPECT_TRUE(model.pollsExternalChanges());

  int passes = 0;
  model.syncTargets = [&](DisplayID, Brightness) {
    ++passes;
    return BrightnessLevels{};
  };
  for (int second = 1; second <= 3; ++second) {
    // The level moves by about 0.1 each second, well over the threshold, so each pass finds a
    // change and is counted.
    service.levels[1] = Brightness(0.1f * float(second));
    clock.advance(1s);
  }
  EXPECT_EQ(passes, 3);  // one task: one re-read per second
  model.setPollsExternalChanges(false);
  // Gives the pass that is already waiting a change to find. Switching off does not cancel that
  // pass: it runs once more, brings the count to 4 and does not schedule another.
  service.levels[1] = Brightness(0.9f);
  clock.advance(5s);
  EXPECT_EQ(passes, 4);  // the last pass, then nothing
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(BrightnessModelTest, AHandlerOutlivingTheModelDoesNothing) {
  service.levels = {{1, Brightness(0.5f)}};
  {
    // The service outlives both this clock and the model. The model has observed display 1 and
    // started its poll by the end of the block, so the service may still hold a handler made for
    // it.
    VirtualClock otherClock;
    BrightnessModel shortLived(service, otherClock);
    shortLived.refresh(1);
    shortLived.setPollsExternalChanges(true);
  }
  service.changeExternally(1, Brightness(0.9f));  // must not reach the destroyed model
  EXPECT_EQ(service.levels.at(1).value(), 0.9f);
}

}  // namespace
}  // namespace tarnivox
