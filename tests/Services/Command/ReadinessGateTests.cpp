/*
 * Drives a gate on which coroutines wait until it opens, their time runs out, they are expired or
 * the gate is destroyed. Each waitOn task appends an Outcome when its wait ends, so the order and
 * contents of the list show who resumed, with which answer and after how much virtual time. Time
 * moves only through the VirtualClock, whose pending count shows whether a finished wait left a
 * timer behind.
 */
#include <gtest/gtest.h>

#include <QCoroTask>

#include "Entities/Services/Command/ReadinessGate.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

struct Outcome {
  int caller = 0;
  bool ready = false;
  Duration waited{};
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Callers drop the returned task: it runs at once up to the co_await and goes on when the gate
// resumes it. The clock and the outcomes are references used after that point, so they must
// outlive the wait.
QCoro::Task<void> waitOn(ReadinessGate& gate, VirtualClock& clock, Duration timeout, int caller,
                         std::vector<Outcome>& outcomes) {
  const Instant start = clock.monotonicNow();
  const bool ready = co_await gate.wait(timeout);
  outcomes.push_back({caller, ready, clock.monotonicNow() - start});
}

TEST(ReadinessGate, ClosedGateTimesOut) {
  VirtualClock clock;
  ReadinessGate gate(clock);
  std::vector<Outcome> outcomes;
  waitOn(gate, clock, 50ms, 1, outcomes);
  clock.advance(49ms);
  EXPECT_TRUE(outcomes.empty());
  clock.advance(1ms);
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{1, false, 50ms}}));
  // Opening later changes nothing for it.
  gate.open();
  EXPECT_TRUE(gate.isOpen());
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(ReadinessGate, OpenResumesEveryWaiterInArrivalOrder) {
  VirtualClock clock;
  ReadinessGate gate(clock);
  std::vector<Outcome> outcomes;
  waitOn(gate, clock, 5s, 1, outcomes);
  // The shortest time-out stands in the middle, so resuming by deadline instead of arrival would
  // put 2 first.
  waitOn(gate, clock, 1s, 2, outcomes);
  waitOn(gate, clock, 5s, 3, outcomes);
  clock.advance(100ms);
  EXPECT_FALSE(gate.isOpen());
  gate.open();
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{1, true, 100ms}, {2, true, 100ms}, {3, true, 100ms}}));
  // Their timers are gone: nothing is resumed twice.
  EXPECT_EQ(clock.pendingCount(), 0u);
  // Goes past all three time-outs; a waiter still registered would add a fourth outcome.
  clock.advance(10s);
  gate.open();
  EXPECT_EQ(outcomes.size(), 3u);
}

TEST(ReadinessGate, OpenGateAnswersAtOnceEvenWithoutTime) {
  VirtualClock clock;
  ReadinessGate gate(clock);
  gate.open();
  std::vector<Outcome> outcomes;
  waitOn(gate, clock, 0s, 1, outcomes);
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{1, true, 0s}}));
}

TEST(ReadinessGate, ZeroOrNegativeTimeOutOnClosedGateWaitsForItsTimer) {
  VirtualClock clock;
  ReadinessGate gate(clock);
  std::vector<Outcome> outcomes;
  waitOn(gate, clock, 0s, 1, outcomes);
  waitOn(gate, clock, -1s, 2, outcomes);
  waitOn(gate, clock, 0s, 3, outcomes);
  EXPECT_TRUE(outcomes.empty());  // never answered inline
  clock.runDue();
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{1, false, 0s}, {2, false, 0s}, {3, false, 0s}}));

  // open() before the timer runs wins.
  outcomes.clear();
  ReadinessGate other(clock);
  waitOn(other, clock, 0s, 4, outcomes);
  other.open();
  clock.runDue();
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{4, true, 0s}}));
}

TEST(ReadinessGate, ShorterTimeOutLeavesLongerOneStillWaiting) {
  VirtualClock clock;
  ReadinessGate gate(clock);
  std::vector<Outcome> outcomes;
  waitOn(gate, clock, 5s, 1, outcomes);
  waitOn(gate, clock, 1s, 2, outcomes);
  clock.advance(2s);
  // Waiter 2 reports 1s although the clock moved by 2s, because it resumes at its own due time and
  // not at the end of the step.
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{2, false, 1s}}));
  gate.open();
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{2, false, 1s}, {1, true, 2s}}));
}

TEST(ReadinessGate, WaitersOfAGateThatGoesAwayHearFalse) {
  VirtualClock clock;
  std::vector<Outcome> outcomes;
  {
    ReadinessGate gate(clock);
    // The clock and the outcomes live outside this block because the waiter resumes, and uses
    // both, while the gate is being destroyed.
    waitOn(gate, clock, 5s, 1, outcomes);
  }
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{1, false, 0s}}));
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(ReadinessGate, ExpiringAllWaitersAnswersThemFalseNowAndLeavesTheGateAsItIs) {
  VirtualClock clock;
  ReadinessGate gate(clock);
  std::vector<Outcome> outcomes;
  waitOn(gate, clock, 5s, 1, outcomes);
  waitOn(gate, clock, 1s, 2, outcomes);
  clock.advance(100ms);
  gate.expireAll();
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{1, false, 100ms}, {2, false, 100ms}}));
  EXPECT_EQ(clock.pendingCount(), 0u);
  EXPECT_FALSE(gate.isOpen());
  // A later waiter waits as before.
  waitOn(gate, clock, 5s, 3, outcomes);
  gate.open();
  // Waiter 3 began at 100 ms and the clock has not moved since, so it waited 0s.
  EXPECT_EQ(outcomes.back(), (Outcome{3, true, 0s}));
}

}  // namespace
}  // namespace tarnivox
