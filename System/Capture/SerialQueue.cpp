/*
 * Runs queued work on one thread, first in, first out; async returns at once, while sync and
 * drain, called from another thread, wait their turn behind what is already queued.
 */
#include "System/Capture/SerialQueue.hpp"

namespace tarnivox {

// The thread is the last member declared, so the mutex and the queue exist before loop() uses
// them.
SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), thread_([this] { loop(); }) {}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void SerialQueue::async(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
  }
  changed_.notify_all();
}

void SerialQueue::sync(const std::function<void()>& work) {
  // Waiting on the queue's own thread would never end, so the work runs at once, ahead of anything
  // queued.
  if (isCurrent()) {
    work();
    return;
  }
  std::mutex doneMutex;
  std::condition_variable doneChanged;
  bool done = false;
  async([&] {
    work();
    // Notifying under the lock keeps the waiter from returning and destroying these locals too
    // early.
    std::lock_guard lock(doneMutex);
    done = true;
    doneChanged.notify_all();
  });
  std::unique_lock lock(doneMutex);
  doneChanged.wait(lock, [&] { return done; });
}

void SerialQueue::drain() {
  sync([] {});
}

void SerialQueue::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !work_.empty(); });
    if (work_.empty()) return;  // stopping, and nothing left
    auto work = std::move(work_.front());
    work_.pop_front();
    // Unlocked while the work runs, so that it can call async itself.
    lock.unlock();
    work();
    lock.lock();
  }
}

}  // namespace tarnivox
