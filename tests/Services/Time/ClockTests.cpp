/*
 * Checks two clocks, one moved by hand and one that runs on the Qt event loop, together with the
 * slot through which a newer task replaces an older one. Scheduling returns a Timer handle, and
 * dropping it cancels the action, so the tests hold the handles for as long as an action should
 * stay alive. With VirtualClock, advance runs whatever falls due on the way; with SystemClock,
 * nothing runs until a test enters an event loop.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Entities/Services/Time/SystemClock.hpp"
#include "Entities/Services/Time/TaskSlot.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

TEST(VirtualClock, RunsDueActionsInTimeOrderAtTheirDueTime) {
  VirtualClock clock;
  const Instant start = clock.monotonicNow();
  const Date wallStart = clock.now();
  std::vector<std::pair<int, Duration>> ran;
  auto late = clock.schedule(3s, [&] { ran.push_back({3, clock.monotonicNow() - start}); });
  auto early = clock.schedule(1s, [&] { ran.push_back({1, clock.monotonicNow() - start}); });
  auto sameTime = clock.schedule(1s, [&] { ran.push_back({2, clock.monotonicNow() - start}); });

  clock.advance(500ms);
  EXPECT_TRUE(ran.empty());
  // Brings the total to 3s and so passes both due times in one step. Each action still reads its
  // own due time from the clock, not the end of the step.
  clock.advance(2500ms);
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[0], (std::pair<int, Duration>{1, 1s}));
  EXPECT_EQ(ran[1], (std::pair<int, Duration>{2, 1s}));  // same due time: scheduling order
  EXPECT_EQ(ran[2], (std::pair<int, Duration>{3, 3s}));
  EXPECT_EQ(clock.now() - wallStart, 3s);
}

TEST(VirtualClock, DroppedHandlesCancelAndZeroDelaysNeverRunInline) {
  VirtualClock clock;
  int count = 0;
  { auto dropped = clock.schedule(1s, [&] { ++count; }); }
  auto zero = clock.schedule(0s, [&] { ++count; });
  EXPECT_EQ(count, 0);
  clock.advance(2s);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(VirtualClock, ActionsScheduledWhileAdvancingRunWhenTheyFallDue) {
  VirtualClock clock;
  std::vector<int> order;
  // Declared outside the action, since a handle local to it would cancel the follow-up as soon as
  // the action returned.
  Timer second;
  auto first = clock.schedule(1s, [&] {
    order.push_back(1);
    second = clock.schedule(1s, [&] { order.push_back(2); });
  });
  // The first action runs at 1s, so its follow-up is due at 2s. Counted from the end of this step
  // it would be due at 2.5s, and the next advance would miss it.
  clock.advance(1500ms);
  EXPECT_EQ(order, std::vector<int>{1});
  clock.advance(500ms);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(VirtualClock, RepeatRunsEveryIntervalUntilDropped) {
  VirtualClock clock;
  int ticks = 0;
  auto timer = clock.repeat(60s, [&] { ++ticks; });
  // Covers the ticks at 60, 120 and 180 seconds; the next would come at 240.
  clock.advance(185s);
  EXPECT_EQ(ticks, 3);
  timer.reset();
  clock.advance(600s);
  EXPECT_EQ(ticks, 3);
}

QCoro::Task<void> waitThenMark(Clock& clock, TaskSlot& slot, std::vector<int>& marks, int mark) {
  // Taking a token cancels the one before it. The older sleep is not cut short, so the check after
  // it is what keeps a replaced task from leaving its mark.
  const auto token = slot.replace();
  co_await clock.sleep(3s);
  if (token.isCancelled()) co_return;
  marks.push_back(mark);
}

TEST(VirtualClock, SleepingTasksWakeOnVirtualTimeAndANewRequestReplacesThePendingOne) {
  VirtualClock clock;
  TaskSlot slot;
  std::vector<int> marks;
  waitThenMark(clock, slot, marks, 1);
  clock.advance(1s);
  waitThenMark(clock, slot, marks, 2);  // replaces the first
  // The clock is now at 3s: the first task wakes, while the second, started at 1s, sleeps until
  // 4s.
  clock.advance(2s);
  EXPECT_TRUE(marks.empty());  // the first woke, saw it was replaced
  clock.advance(1s);
  EXPECT_EQ(marks, std::vector<int>{2});
}

QCoro::Task<void> sleepAndQuit(Clock& clock, bool& done) {
  co_await clock.sleep(20ms);
  done = true;
  QCoreApplication::quit();
}

TEST(SystemClock, SleepResumesOnTheEventLoopAndTimeMovesForward) {
  SystemClock clock;
  const Instant before = clock.monotonicNow();
  bool done = false;
  sleepAndQuit(clock, done);
  QTimer::singleShot(5000, [] { QCoreApplication::quit(); });  // guard against a hang
  QCoreApplication::exec();
  EXPECT_TRUE(done);
  EXPECT_GE(clock.monotonicNow() - before, 20ms);
}

TEST(SystemClock, DroppedTimerNeverFires) {
  SystemClock clock;
  bool fired = false;
  { auto timer = clock.schedule(1ms, [&] { fired = true; }); }
  QEventLoop loop;
  QTimer::singleShot(30, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_FALSE(fired);
}

// CLOCK_BOOTTIME read here, apart from the clock under test.
Instant bootTime() {
  timespec ts{};
  // On Linux this clock also counts the time the machine spends suspended, which CLOCK_MONOTONIC
  // leaves out.
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return Instant(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

// Runs the event loop until `done` holds, for at most thirty seconds.
template <class Done>
void runUntil(Done done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  // Running out of time only ends the loop and reports nothing, so callers must check their
  // condition afterwards.
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(SystemClock, ContinuousTimeIsTheBootTimeClock) {
  SystemClock clock;
  const Instant before = bootTime();
  const Instant reading = clock.monotonicNow();
  const Instant after = bootTime();
  // Lying between two direct readings shows that the clock has the same origin as boot time, not
  // just the same pace.
  EXPECT_LE(before, reading);
  EXPECT_LE(reading, after);
}

TEST(SystemClock, AnActionRunsOnceItsContinuousDeadlineHasPassed) {
  SystemClock clock;
  // Read before scheduling, so the real deadline cannot be earlier than start plus 60 ms. The test
  // sets no upper limit, as a busy machine may run the action late.
  const Instant start = bootTime();
  std::optional<Instant> ranAt;
  const auto timer = clock.schedule(60ms, [&] { ranAt = bootTime(); });
  runUntil([&] { return ranAt.has_value(); });
  ASSERT_TRUE(ranAt);
  EXPECT_GE(*ranAt - start, 60ms);
}

TEST(SystemClock, DueActionsRunInDeadlineOrderThenInTheOrderScheduled) {
  // Each deadline is taken when its action is scheduled. The gaps between the deadlines are far
  // wider than the time between two calls can grow on a busy machine, so the expected order
  // does not depend on how fast this thread runs.
  SystemClock clock;
  std::vector<std::string> order;
  std::vector<Timer> timers;
  timers.push_back(clock.schedule(1500ms, [&] { order.push_back("1.5 s"); }));
  timers.push_back(clock.schedule(500ms, [&] { order.push_back("0.5 s, first"); }));
  timers.push_back(clock.schedule(500ms, [&] { order.push_back("0.5 s, second"); }));
  // Scheduled after the longer waits, yet first to run: its deadline lies 5 ms in the past, also
  // ahead of the zero delay below.
  timers.push_back(clock.schedule(-5ms, [&] { order.push_back("at once"); }));
  timers.push_back(clock.schedule(0ms, [&] { order.push_back("at once, later"); }));
  EXPECT_TRUE(order.empty());  // never inline, even when already due
  runUntil([&] { return order.size() == 5; });
  EXPECT_EQ(order, (std::vector<std::string>{"at once", "at once, later", "0.5 s, first", "0.5 s, second", "1.5 s"}));
}

TEST(SystemClock, ActionsCanCancelAndScheduleOthers) {
  SystemClock clock;
  std::vector<std::string> order;
  Timer second;
  Timer later;
  const auto first = clock.schedule(10ms, [&] {
    order.push_back("first");
    // The deadline of second is taken just after that of first, so both may already be due when
    // first runs. The reset must still keep second from running.
    second.reset();  // due at the same time, not run yet
    later = clock.schedule(5ms, [&] { order.push_back("later"); });
  });
  second = clock.schedule(10ms, [&] { order.push_back("second"); });
  const auto last = clock.schedule(30ms, [&] { order.push_back("last"); });
  runUntil([&] { return order.size() >= 3; });
  // "second" was due before "last", so it would have run by now.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], "first");
  // Compared as a set because "later" is due 5 ms after first really ran. If first runs late
  // enough, "last" may come before it.
  EXPECT_EQ(std::set<std::string>(order.begin(), order.end()), (std::set<std::string>{"first", "later", "last"}));
}

TEST(SystemClock, HandlesMayOutliveTheirActionAndTheClock) {
  Timer ran;
  Timer waiting;
  bool done = false;
  {
    SystemClock clock;
    ran = clock.schedule(1ms, [&] { done = true; });
    // Still waiting when the clock is destroyed, which must drop the action without running it.
    waiting = clock.schedule(std::chrono::hours(1), [] { FAIL() << "a wait of an hour ran"; });
    runUntil([&] { return done; });
  }
  EXPECT_TRUE(done);
  // One handle has an action that already ran, the other one that never did, and the clock of both
  // is gone.
  ran.reset();
  waiting.reset();
}

}  // namespace
}  // namespace tarnivox
