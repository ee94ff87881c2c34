/*
 * Runs coroutine jobs one at a time in the order they were enqueued. A caller waits in TurnAwaiter
 * until it holds the turn, runs its job, and release() gives the turn to the next waiter. Two
 * timers per turn watch for a long job, and the second can release the turn early.
 */
#include "Features/ApplyPreset/PresetJobQueue.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>

namespace tarnivox {

// The released flag lets the bound timer and the end of the job both call release() while the turn
// passes on once.
struct PresetJobQueue::Turn {
  bool released = false;
  Timer slow;
  Timer bound;
};

class PresetJobQueue::TurnAwaiter {
 public:
  explicit TurnAwaiter(PresetJobQueue& queue) : queue_(queue) {}
  bool await_ready() const noexcept {
    // A free queue is taken here without suspending, so a first job starts at once.
    if (queue_.busy_) return false;
    queue_.busy_ = true;
    return true;
  }
  void await_suspend(std::coroutine_handle<> handle) { queue_.waiting_.push_back(handle); }
  void await_resume() const noexcept {}

 private:
  PresetJobQueue& queue_;
};

PresetJobQueue::PresetJobQueue(Clock& clock) : clock_(clock) {}

PresetJobQueue::~PresetJobQueue() { *alive_ = false; }

QCoro::Task<> PresetJobQueue::enqueue(std::function<QCoro::Task<>()> job) {
  co_await TurnAwaiter(*this);
  auto turn = std::make_shared<Turn>();
  const std::weak_ptr<Turn> weak = turn;
  turn->slow = clock_.schedule(kSlowJob, [this] {
    log_.notice("A preset job is still running after {} s", std::chrono::duration_cast<std::chrono::seconds>(kSlowJob).count());
  });
  // Holds the turn weakly because the turn owns this timer; a strong pointer in the callback would
  // keep both alive in a cycle.
  turn->bound = clock_.schedule(kJobBound, [this, weak] {
    const auto held = weak.lock();
    if (!held) return;
    log_.error("A preset job is still running after {} s; the jobs after it no longer wait",
               std::chrono::duration_cast<std::chrono::seconds>(kJobBound).count());
    release(*held);
  });
  std::exception_ptr failure;
  try {
    co_await job();
  } catch (const std::exception& error) {
    log_.error("A preset job failed: {}", error.what());
    failure = std::current_exception();
  } catch (...) {
    log_.error("A preset job failed");
    failure = std::current_exception();
  }
  // The turn passes on however the job ended.
  turn->slow.reset();
  turn->bound.reset();
  release(*turn);
  if (failure) std::rethrow_exception(failure);
}

void PresetJobQueue::release(Turn& turn) {
  if (turn.released) return;
  turn.released = true;
  // With a waiter present busy_ stays true during the handover, so a newcomer cannot slip in
  // before it.
  if (waiting_.empty()) {
    busy_ = false;
    return;
  }
  // The turn passes on; the next job starts from the event loop, not inside this one.
  const auto next = waiting_.front();
  waiting_.pop_front();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [alive = alive_, next] {
        if (*alive) next.resume();
      },
      Qt::QueuedConnection);
}

}  // namespace tarnivox
