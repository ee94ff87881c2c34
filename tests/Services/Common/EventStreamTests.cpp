/*
 * Checks a stream whose sender pushes events and whose reader awaits them one at a time. Events
 * sent before a read are buffered and taken without waiting, while a send that finds a reader
 * waiting resumes it before the send returns.
 */
#include <gtest/gtest.h>

#include <QCoroTask>

#include "Entities/Services/Common/EventStream.hpp"

namespace tarnivox {
namespace {

// Reads `count` events into `seen`, then stops reading.
QCoro::Task<void> read(EventStream<int>& stream, std::vector<int>& seen, int count) {
  for (int i = 0; i < count; ++i) seen.push_back(co_await stream.next());
}

TEST(EventStream, DeliversInOrderAndWakesAWaitingConsumer) {
  auto [stream, sender] = EventStream<int>::make();
  std::vector<int> seen;
  sender.send(1);
  sender.send(2);
  read(stream, seen, 3);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));  // the third read waits
  sender.send(3);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(EventStream, NewestOnlyTurnsABurstIntoOneEvent) {
  auto [stream, sender] = EventStream<int>::make(Buffering::newestOnly);
  // Each send replaces the unread event before it, so of 1 to 5 only 5 is left.
  for (int i = 1; i <= 5; ++i) sender.send(i);
  std::vector<int> seen;
  read(stream, seen, 1);
  EXPECT_EQ(seen, std::vector<int>{5});
  EXPECT_FALSE(stream.hasPending());
}

TEST(EventStream, DroppingTheStreamDisconnectsTheSender) {
  EventStream<int>::Sender sender;
  {
    auto made = EventStream<int>::make();
    // The sender is copied out because the pair, and the stream in it, end with the block.
    sender = made.second;
    EXPECT_TRUE(sender.send(1));
  }
  EXPECT_FALSE(sender.isConnected());
  EXPECT_FALSE(sender.send(2));
}

}  // namespace
}  // namespace tarnivox
