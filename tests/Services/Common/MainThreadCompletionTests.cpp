#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QEvent>
#include <QThread>

#include <functional>
#include <optional>
#include <thread>

#include "Entities/Services/Common/MainThreadCompletion.hpp"

namespace tarnivox {
namespace {

// Marks when the coroutine holding it is gone, whether it ran to its end or was destroyed.
struct FrameWitness {
  bool* gone;
  ~FrameWitness() { *gone = true; }
};

// Awaits one completion that `request` receives, as a task nobody keeps (started and dropped).
QCoro::Task<void> awaitOne(std::function<void(std::function<void(int)>)> request, std::optional<int>& result,
                           Qt::HANDLE& resumedOn, bool& gone) {
  const FrameWitness witness{&gone};
  result = co_await MainThreadCompletion<int>(std::move(request));
  resumedOn = QThread::currentThreadId();
}

struct Await {
  std::function<void(int)> complete;
  std::optional<int> result;
  Qt::HANDLE resumedOn = nullptr;
  bool gone = false;

  void start() {
    awaitOne([this](std::function<void(int)> c) { complete = std::move(c); }, result, resumedOn, gone);
  }
};

TEST(MainThreadCompletion, AResultFromAnotherThreadResumesTheTaskOnTheMainThread) {
  Await await;
  await.start();
  ASSERT_TRUE(await.complete);
  std::thread worker([complete = std::move(await.complete)] { complete(42); });
  worker.join();
  EXPECT_FALSE(await.result);  // delivered through the main thread's event loop, not on the worker
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  EXPECT_EQ(await.result, 42);
  EXPECT_EQ(await.resumedOn, QThread::currentThreadId());
  EXPECT_TRUE(await.gone);
}

// A result that can no longer arrive must not keep the waiting task (and all it holds) alive
// forever: the system dropped the request, or the application quit before it took the result.
TEST(MainThreadCompletion, AResultThatCanNoLongerArriveEndsTheWaitingTask) {
  {
    SCOPED_TRACE("the request is dropped without an answer");
    Await await;
    await.start();
    ASSERT_TRUE(await.complete);
    EXPECT_FALSE(await.gone);
    await.complete = nullptr;
    EXPECT_TRUE(await.gone);
    EXPECT_FALSE(await.result);
  }
  {
    SCOPED_TRACE("the answer is posted but never delivered");
    Await await;
    await.start();
    await.complete(7);
    await.complete = nullptr;
    EXPECT_FALSE(await.gone);  // the posted delivery still holds it
    QCoreApplication::removePostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_TRUE(await.gone);
    EXPECT_FALSE(await.result);
  }
  {
    SCOPED_TRACE("a second answer after the first changes nothing");
    Await await;
    await.start();
    await.complete(1);
    await.complete(2);
    await.complete = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(await.result, 1);
    EXPECT_TRUE(await.gone);
  }
}

}  // namespace
}  // namespace tarnivox
