// The font database's warm-up: it starts at once, without waiting for the event loop (start-up
// goes on meanwhile); its thread runs at the scheduling class of the thread that starts it, since
// the main thread's first text and the quit wait for it, and the warm-up waits for its work when
// it goes.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QTest>

#include "App/FontDatabaseWarmUp.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

TEST(FontDatabaseWarmUp, RunsAtTheSchedulingClassOfTheThreadThatStartsIt) {
  std::atomic<int> policy{-1};
  {
    const FontDatabaseWarmUp warmUp([&] { policy = ::sched_getscheduler(0); });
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

// Start-up goes on without the event loop until the main window is built: the work must not wait
// for it.
TEST(FontDatabaseWarmUp, StartsWithoutTheEventLoop) {
  std::atomic<bool> ran{false};
  const FontDatabaseWarmUp warmUp([&] { ran = true; });
  const auto bound = std::chrono::steady_clock::now() + 60s;
  while (!ran && std::chrono::steady_clock::now() < bound) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(ran) << "the work waited for the event loop";
}

TEST(FontDatabaseWarmUp, AWarmUpThatGoesAtOnceStillWaitsForItsWork) {
  std::atomic<bool> finished{false};
  {
    const FontDatabaseWarmUp warmUp([&] {
      std::this_thread::sleep_for(50ms);
      finished = true;
    });
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace tarnivox
