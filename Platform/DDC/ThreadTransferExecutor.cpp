/*
 * Runs blocking work on one thread per lane, so jobs of the same lane run in the order they were
 * started and a slow lane doesn't hold up the others. After each job its done callback is queued
 * to the application's event loop, if there is an application.
 */
#include "Platform/DDC/ThreadTransferExecutor.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace tarnivox {

ThreadTransferExecutor::~ThreadTransferExecutor() {
  for (auto& [id, lane] : lanes_) {
    {
      std::lock_guard lock(lane->mutex);
      // Set under the mutex so that a worker about to wait can't miss it. The worker still empties
      // its queue before it returns.
      lane->stopping = true;
    }
    lane->changed.notify_all();
    lane->thread.join();
  }
}

void ThreadTransferExecutor::start(DisplayID lane, std::function<void()> work, std::function<void()> done) {
  auto& slot = lanes_[lane];
  if (!slot) {
    slot = std::make_unique<Lane>();
    slot->thread = std::thread([raw = slot.get()] { loop(*raw); });
  }
  {
    std::lock_guard lock(slot->mutex);
    slot->queue.emplace_back(std::move(work), std::move(done));
  }
  slot->changed.notify_one();
}

void ThreadTransferExecutor::loop(Lane& lane) {
  for (;;) {
    std::pair<std::function<void()>, std::function<void()>> job;
    {
      std::unique_lock lock(lane.mutex);
      lane.changed.wait(lock, [&] { return lane.stopping || !lane.queue.empty(); });
      if (lane.queue.empty()) return;  // stopping with nothing left
      job = std::move(lane.queue.front());
      lane.queue.pop_front();
    }
    job.first();
    if (auto* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, std::move(job.second), Qt::QueuedConnection);
  }
}

}  // namespace tarnivox
