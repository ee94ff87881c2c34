// The font database's warm-up: its thread runs at the scheduling class of the thread that starts
// it, since the main thread's first text and the quit wait for it, and the warm-up waits for its
// work when it goes.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QTest>

#include "App/FontDatabaseWarmUp.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

TEST(FontDatabaseWarmUp, RunsAtTheSchedulingClassOfTheThreadThatStartsIt) {
  std::atomic<int> policy{-1};
  {
    const FontDatabaseWarmUp warmUp([&] { policy = ::sched_getscheduler(0); });
    // Nothing starts before the event loop runs.
    EXPECT_EQ(policy, -1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return policy != -1; }, 60'000));
  }
  EXPECT_EQ(policy, ::sched_getscheduler(0));
  EXPECT_NE(policy, SCHED_IDLE);
}

TEST(FontDatabaseWarmUp, WaitsForItsWorkWhenItGoes) {
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  {
    const FontDatabaseWarmUp warmUp([&] {
      started = true;
      // Long enough that a warm-up that did not wait would go first.
      std::this_thread::sleep_for(200ms);
      finished = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 60'000));
  }
  EXPECT_TRUE(finished);
}

TEST(FontDatabaseWarmUp, AWarmUpThatGoesBeforeTheEventLoopRunsStartsNothing) {
  std::atomic<bool> ran{false};
  { const FontDatabaseWarmUp warmUp([&] { ran = true; }); }
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tarnivox
