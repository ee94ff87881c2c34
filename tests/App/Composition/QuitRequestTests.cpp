/*
 * Drives QuitRequest on a virtual clock, so its deadlines are checked to the millisecond without
 * real waiting. The fixture hands it the clock, a callback that offers quit work or none, and a
 * callback that records the instant of each termination. A test calls request(), advances the
 * clock and compares the recorded instants, while the log capture shows whether a hang was
 * reported.
 */
#include <gtest/gtest.h>

#include "App/QuitRequest.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

QCoro::Task<> restoreTaking(Clock& clock, Duration duration, bool* finished) {
  co_await clock.sleep(duration);
  *finished = true;
}

struct Quitting : ::testing::Test {
  // Quit work that takes `duration`, or none.
  QuitRequest make(std::optional<Duration> duration) {
    return QuitRequest(
        clock,
        [this, duration]() -> std::optional<QuitRequest::Work> {
          // Counted before the choice of work, so a test can tell an ignored request from one that
          // asked again.
          ++asked;
          if (!duration) return std::nullopt;
          return [this, d = *duration] { return restoreTaking(clock, d, &workFinished); };
        },
        [this] { terminations.push_back(clock.monotonicNow()); });
  }

  VirtualClock clock;
  ScopedLogCapture logs;
  int asked = 0;
  bool workFinished = false;
  // A list rather than a flag, so that a second termination would show.
  std::vector<Instant> terminations;
};

TEST_F(Quitting, WithoutQuitWorkTheRunEndsAtOnce) {
  const auto start = clock.monotonicNow();
  auto quit = make(std::nullopt);
  quit.request();
  EXPECT_EQ(terminations, std::vector<Instant>{start});
}

TEST_F(Quitting, QuitWorkIsAwaitedBeforeTheRunEnds) {
  const auto start = clock.monotonicNow();
  auto quit = make(1500ms);
  quit.request();
  clock.advance(1499ms);
  EXPECT_TRUE(terminations.empty());
  clock.advance(1ms);
  EXPECT_TRUE(workFinished);
  EXPECT_EQ(terminations, std::vector<Instant>{start + 1500ms});
  // The watchdog was called off.
  clock.advance(5s);
  EXPECT_EQ(terminations.size(), 1u);
  EXPECT_TRUE(logs.messages("App").empty());
}

TEST_F(Quitting, QuitWorkThatHangsIsAbandonedAfterThreeSeconds) {
  const auto start = clock.monotonicNow();
  auto quit = make(10s);
  quit.request();
  // The work needs 10 s, so the 3 s limit comes first: nothing at 2999 ms, the end one millisecond
  // later.
  clock.advance(2999ms);
  EXPECT_TRUE(terminations.empty());
  clock.advance(1ms);
  EXPECT_EQ(terminations, std::vector<Instant>{start + 3s});
  EXPECT_EQ(logs.messages("App"), std::vector<std::string>{"Quit work still running after 3 s; quitting anyway"});
  // The work finishing later does not end the run again.
  clock.advance(8s);
  // The clock now stands 11 s after the request, past the work's 10 s.
  EXPECT_TRUE(workFinished);
  EXPECT_EQ(terminations.size(), 1u);
}

TEST_F(Quitting, ALaterRequestWhileOneIsPendingDoesNothing) {
  auto quit = make(1s);
  quit.request();
  quit.request();
  clock.advance(1s);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(terminations.size(), 1u);
}

}  // namespace
}  // namespace tarnivox
