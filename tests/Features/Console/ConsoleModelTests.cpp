/*
 * Drives a console model from both of its sides: typed lines go to a handler played by the
 * fixture, and log entries come from a fake reader's store. Both sides wait on one virtual clock,
 * so a slow reply or the next log read happens only when a test moves the time. Submitted lines
 * become runs that later receive their reply, while watch() is a coroutine that reads the log at
 * once and then after each poll interval. A test keeps the task that watch() returns, since the
 * loop's end is seen through it.
 */
#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/Console/ConsoleModel.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/RunTask.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

using Reply = ControlProtocol::Reply;
using Words = std::vector<std::string>;

class ConsoleModelTest : public ::testing::Test {
 protected:
  ConsoleModelTest()
      : model(reader, [this](Words words) { return answer(this, std::move(words)); }, clock) {}

  // Static, with its state passed as parameters: they are copied into the coroutine's frame, so a
  // reply that is still waiting does not depend on the lambda that started it.
  static QCoro::Task<Reply> answer(ConsoleModelTest* self, Words words) {
    self->calls.push_back(words);
    if (self->slow) co_await self->clock.sleep(1s);
    // The number of words goes into the reply, so a test can tell which line a reply belongs to.
    co_return Reply{0, "ran " + std::to_string(words.size())};
  }

  // Waits for the reply before it returns. With slow set the reply needs the clock to move, so the
  // test with overlapping runs calls submit() itself.
  void type(const std::string& line) {
    model.setInput(line);
    testing::runTask(model.submit());
  }
  // Puts the entry straight into the reader's store. The model sees it only at its next read.
  void log(Date date, std::string message, LogLevel level = LogLevel::notice) {
    reader.store.emplace_back(date, "Test", level, std::move(message));
  }
  // One pass of the watch loop, then the next after the 2 s pause.
  void poll() {
    clock.advance(ConsoleModel::pollInterval);
    clock.runDue();
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& entry : model.entries()) out.push_back(entry.message);
    return out;
  }

  VirtualClock clock;
  testing::FakeAppLogReader reader;
  std::vector<Words> calls;
  bool slow = false;
  // Declared after the clock, the reader and what the handler uses, so it is built after them and
  // destroyed before them.
  ConsoleModel model;
  const Date t0 = dateFromSecondsSince1970(1'800'000'000);
};

// All four lines give the same two words: a leading tvx is dropped in either case, outer spaces
// and tabs are ignored, and each kind of quotes keeps the two-word name together.
TEST_F(ConsoleModelTest, ATypedLineReachesTheHandlerAsTheToolsWords) {
  type("tvx preset «Мой пресет»");
  type("  TVX preset \u201CМой пресет\u201D\t");
  type("preset \"Мой пресет\"");
  type("preset 'Мой пресет'");
  for (const auto& words : calls) EXPECT_EQ(words, (Words{"preset", "Мой пресет"}));
  EXPECT_EQ(calls.size(), 4u);
  // The run keeps the line with its quotes as typed, not the words made from it.
  EXPECT_EQ(model.runs().back().line, "preset 'Мой пресет'");
  EXPECT_EQ(model.runs().back().reply, (Reply{0, "ran 2"}));
  EXPECT_EQ(model.input(), "");
}

TEST_F(ConsoleModelTest, OnlySpacesDoNothingAndALoneTvxPassesNoWords) {
  model.setInput("   \t ");
  testing::runTask(model.submit());
  EXPECT_TRUE(model.runs().empty());
  EXPECT_EQ(model.input(), "   \t ");
  type("tvx");
  // One call in total, so the line of spaces never reached the handler, while a lone tvx did with
  // an empty list.
  EXPECT_EQ(calls, std::vector<Words>{Words{}});
}

// With 21 lines typed, cmd1 falls out. Going back stops at cmd2 however often it is asked for.
// From cmd3, 18 steps forward reach cmd21, and one more leaves the history with an empty input.
TEST_F(ConsoleModelTest, TheNewestTwentyRunsStayAndHistoryStopsAtBothEnds) {
  for (int i = 1; i <= 21; ++i) type("cmd" + std::to_string(i));
  ASSERT_EQ(model.runs().size(), 20u);
  EXPECT_EQ(model.runs().front().line, "cmd2");
  model.recall(true);
  EXPECT_EQ(model.input(), "cmd21");
  for (int i = 0; i < 30; ++i) model.recall(true);
  EXPECT_EQ(model.input(), "cmd2");
  model.recall(false);
  EXPECT_EQ(model.input(), "cmd3");
  for (int i = 0; i < 18; ++i) model.recall(false);
  EXPECT_EQ(model.input(), "cmd21");
  model.recall(false);
  EXPECT_EQ(model.input(), "");
  model.recall(false);  // nothing recalled: nothing happens
  EXPECT_EQ(model.input(), "");
}

TEST_F(ConsoleModelTest, RepliesFindTheirRunWhileOthersAreInFlight) {
  slow = true;
  model.setInput("first");
  auto first = model.submit();
  model.setInput("second x");
  auto second = model.submit();
  // A run is listed as soon as it is submitted, with its reply still empty.
  ASSERT_EQ(model.runs().size(), 2u);
  EXPECT_FALSE(model.runs()[0].reply);
  clock.advance(1s);
  testing::runTask(std::move(first));
  testing::runTask(std::move(second));
  EXPECT_EQ(model.runs()[0].reply, (Reply{0, "ran 1"}));
  EXPECT_EQ(model.runs()[1].reply, (Reply{0, "ran 2"}));
}

TEST_F(ConsoleModelTest, WatchingKeepsTheNewest1000AndFollowsTheLog) {
  for (int i = 0; i < 1000; ++i) log(t0 + std::chrono::milliseconds(i), "m" + std::to_string(i));
  auto watching = model.watch();
  // The first read happens inside the call to watch(), before the loop first waits, so no time has
  // to pass.
  EXPECT_EQ(model.entries().size(), 1000u);
  for (int i = 1000; i < 1005; ++i) log(t0 + std::chrono::milliseconds(i), "m" + std::to_string(i));
  poll();
  ASSERT_EQ(model.entries().size(), 1000u);
  // Five new entries push out the five oldest, m0 to m4.
  EXPECT_EQ(model.entries().front().message, "m5");
  EXPECT_EQ(model.entries().back().message, "m1004");
  model.stopWatching();
  poll();
  testing::runTask(std::move(watching));
}

// Asking only for entries later than the newest would lose "c", and asking again from that time
// stamp without comparing would repeat "b". The second poll checks that a read with nothing new
// adds nothing.
TEST_F(ConsoleModelTest, EntriesSharingTheNewestTimeStampAreNeitherLostNorRepeated) {
  log(t0, "a");
  log(t0 + 1ms, "b");
  auto watching = model.watch();
  log(t0 + 1ms, "c");  // logged after the read, in the same millisecond as "b"
  log(t0 + 2ms, "d");
  poll();
  EXPECT_EQ(messages(), (std::vector<std::string>{"a", "b", "c", "d"}));
  poll();
  EXPECT_EQ(messages().size(), 4u);
  model.stopWatching();
  poll();
  testing::runTask(std::move(watching));
}

TEST_F(ConsoleModelTest, AFailedReadKeepsTheEntriesAndRecovers) {
  log(t0, "a");
  auto watching = model.watch();
  reader.failing = true;
  log(t0 + 1ms, "b");
  poll();
  EXPECT_TRUE(model.readFailed());
  EXPECT_EQ(messages(), std::vector<std::string>{"a"});
  reader.failing = false;
  // The failed read did not move the model's place in the log, so "b", logged before the failure,
  // still arrives.
  poll();
  EXPECT_FALSE(model.readFailed());
  EXPECT_EQ(messages(), (std::vector<std::string>{"a", "b"}));
  model.stopWatching();
  poll();
  testing::runTask(std::move(watching));
}

TEST_F(ConsoleModelTest, TheLevelFilterDecidesWhatIsVisibleAndCopied) {
  log(t0, "debug", LogLevel::debug);
  log(t0, "error", LogLevel::error);
  log(t0, "fault", LogLevel::fault);
  log(t0, "notice", LogLevel::notice);
  auto watching = model.watch();
  model.setMinimumLevel(LogLevel::error);
  ASSERT_EQ(model.visibleEntries().size(), 2u);
  // entries() is not filtered, so error and fault are at 1 and 2 there. The copied text has a line
  // feed between the lines and none at the end.
  EXPECT_EQ(model.copyText(), model.entries()[1].line() + "\n" + model.entries()[2].line());
  model.stopWatching();
  poll();
  testing::runTask(std::move(watching));
}

// A loop left waiting for its next read would outlive the page that started it, and at quit
// never end: stopping, a later watch and the model's end each finish it with no time passing.
TEST_F(ConsoleModelTest, StoppingOrWatchingAgainEndsTheWaitingLoopAtOnce) {
  auto first = model.watch();
  EXPECT_FALSE(first.isReady());
  auto second = model.watch();
  EXPECT_TRUE(first.isReady());
  EXPECT_FALSE(second.isReady());
  model.stopWatching();
  EXPECT_TRUE(second.isReady());
  {
    ConsoleModel ending(reader, [this](Words words) { return answer(this, std::move(words)); }, clock);
    auto third = ending.watch();
    EXPECT_FALSE(third.isReady());
    // Moved out of the block so that the task outlives its model and can still be asked whether it
    // has ended.
    first = std::move(third);
  }
  EXPECT_TRUE(first.isReady());
}

}  // namespace
}  // namespace tarnivox
