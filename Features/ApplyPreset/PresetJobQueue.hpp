#pragma once
// The presets model's one first-in, first-out queue on the main thread: every preset
// application, rule event, display job and the baseline restore at quit runs as a job of it,
// one after another, each seeing what the one before left.
//
// Nothing is cancelled. A job that runs long is logged, and after the bound the next job starts
// anyway, so one stuck job (an executor that never answers) cannot hold back every later preset
// and rule; whoever awaits the stuck job still waits for it. A job that throws is logged and
// hands its turn on like one that returns; its caller gets what it threw.

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

#include <QCoroTask>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class PresetJobQueue {
 public:
  static constexpr Duration kSlowJob = std::chrono::seconds(10);
  static constexpr Duration kJobBound = std::chrono::seconds(30);

  explicit PresetJobQueue(Clock& clock);
  ~PresetJobQueue();
  PresetJobQueue(const PresetJobQueue&) = delete;
  PresetJobQueue& operator=(const PresetJobQueue&) = delete;

  // Runs the job once every job enqueued before it has finished (or passed the bound); returns
  // when this job has finished, and throws what it threw.
  QCoro::Task<> enqueue(std::function<QCoro::Task<>()> job);

  // No job running or waiting.
  bool isIdle() const { return !busy_; }

 private:
  struct Turn;
  class TurnAwaiter;
  void release(Turn& turn);

  Clock& clock_;
  bool busy_ = false;
  std::deque<std::coroutine_handle<>> waiting_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Logger log_{"Presets"};
};

}  // namespace tarnivox
