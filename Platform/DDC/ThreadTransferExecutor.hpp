#pragma once
// One worker thread per display chain for the blocking I2C calls; the waiting task resumes on
// the main thread through its event loop.

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/DDC/TransferExecutor.hpp"

namespace tarnivox {

class ThreadTransferExecutor : public TransferExecutor {
 public:
  ThreadTransferExecutor() = default;
  ~ThreadTransferExecutor() override;
  ThreadTransferExecutor(const ThreadTransferExecutor&) = delete;
  ThreadTransferExecutor& operator=(const ThreadTransferExecutor&) = delete;

  void start(DisplayID lane, std::function<void()> work, std::function<void()> done) override;
  bool runsInPlace() const override { return false; }

 private:
  struct Lane {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> queue;
    bool stopping = false;
    std::thread thread;
  };
  static void loop(Lane& lane);

  std::map<DisplayID, std::unique_ptr<Lane>> lanes_;  // touched on the main thread only
};

}  // namespace tarnivox
