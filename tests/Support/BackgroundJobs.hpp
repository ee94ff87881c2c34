#pragma once
// Background work a model hands to its runner, held until the test runs it, in the order the
// test chooses; results come back through the main thread's posted calls, delivered here.
#include <cstddef>
#include <deque>
#include <functional>

#include <QCoreApplication>

namespace tarnivox::testing {

class BackgroundJobs {
 public:
  std::function<void(std::function<void()>)> runner() {
    return [this](std::function<void()> work) { jobs_.push_back(std::move(work)); };
  }
  std::size_t size() const { return jobs_.size(); }
  bool empty() const { return jobs_.empty(); }
  // Runs every job, and those their results lead to, and delivers the results.
  void finish() {
    for (int round = 0; round < 100; ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      if (jobs_.empty()) return;
      while (!jobs_.empty()) run(0);
    }
  }
  // Runs one waiting job and delivers its result.
  void run(std::size_t index) {
    auto job = std::move(jobs_.at(index));
    jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(index));
    job();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }

 private:
  std::deque<std::function<void()>> jobs_;
};

}  // namespace tarnivox::testing
