/*
 * Checks a queue that keeps items until a handler is attached and then hands them over in order. A
 * send returns false while nothing is attached and true once a handler has taken the item, so the
 * tests look at the return value as well as at the vectors the handlers fill.
 */
#include <gtest/gtest.h>

#include <string>

#include "Entities/Services/Command/PendingQueue.hpp"

namespace tarnivox {
namespace {

TEST(PendingQueue, HoldsItemsUntilAHandlerAttaches) {
  PendingQueue<std::string> queue;
  EXPECT_FALSE(queue.send("main"));
  EXPECT_FALSE(queue.send("studio"));
  EXPECT_FALSE(queue.send("main"));
  std::vector<std::string> opened;
  queue.attach([&](std::string id) { opened.push_back(std::move(id)); });
  EXPECT_EQ(opened, (std::vector<std::string>{"main", "studio", "main"}));
  EXPECT_TRUE(queue.send("desk"));
  EXPECT_EQ(opened.back(), "desk");
}

TEST(PendingQueue, ANewHandlerGetsOnlyLaterItems) {
  PendingQueue<int> queue;
  queue.send(1);
  std::vector<int> first;
  std::vector<int> second;
  queue.attach([&](int item) { first.push_back(item); });
  queue.attach([&](int item) { second.push_back(item); });
  queue.send(2);
  EXPECT_EQ(first, std::vector<int>{1});
  EXPECT_EQ(second, std::vector<int>{2});
}

TEST(PendingQueue, ItemsSentDuringDeliveryGoAheadOfTheRestOfTheQueue) {
  PendingQueue<int> queue;
  queue.send(1);
  queue.send(2);
  std::vector<int> received;
  queue.attach([&](int item) {
    received.push_back(item);
    // The nested send delivers 10 before it returns, while 2 is still queued, hence 1, 10, 2.
    if (item == 1) { EXPECT_TRUE(queue.send(10)); }
  });
  EXPECT_EQ(received, (std::vector<int>{1, 10, 2}));
}

TEST(PendingQueue, AHandlerMayReplaceItselfWhileRunning) {
  PendingQueue<int> queue;
  std::vector<int> later;
  // The outer handler uses up item 1 just by attaching the inner one, so only item 2 reaches
  // later.
  queue.attach([&](int) { queue.attach([&](int item) { later.push_back(item); }); });
  EXPECT_TRUE(queue.send(1));
  EXPECT_TRUE(queue.send(2));
  EXPECT_EQ(later, std::vector<int>{2});
}

}  // namespace
}  // namespace tarnivox
