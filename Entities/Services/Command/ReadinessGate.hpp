#pragma once
// Holds commands back until the application has loaded its displays. The composition root opens
// it once; commands other than `open` and the widgets' brightness steps wait on it with a
// time-out, so a command that arrives during start-up runs against loaded displays and never
// waits longer than the time-out. Main thread only.

#include <coroutine>
#include <cstdint>
#include <vector>

#include <QCoroTask>

#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class ReadinessGate {
 public:
  explicit ReadinessGate(Clock& clock) : clock_(clock) {}
  // Callers still waiting hear false: the gate they waited for is gone.
  ~ReadinessGate();
  ReadinessGate(const ReadinessGate&) = delete;
  ReadinessGate& operator=(const ReadinessGate&) = delete;

  bool isOpen() const { return isOpen_; }

  // Opens the gate for the rest of the run and resumes every waiter with true, in the order in
  // which they began waiting. Idempotent.
  void open();

  // Resumes every caller still waiting with false now, as if its time-out had run out; the gate
  // stays as it is.
  void expireAll();

  // True at once when the gate is open; otherwise true when it opens within `timeout`, false
  // when the time-out runs out first (a zero or negative one as soon as its timer runs).
  QCoro::Task<bool> wait(Duration timeout);

 private:
  struct Waiter {
    std::uint64_t id = 0;
    std::coroutine_handle<> caller;
    bool* result = nullptr;
    Timer timer;
  };
  class WaitAwaiter;

  void expire(std::uint64_t id);
  static void resume(Waiter waiter, bool result);

  Clock& clock_;
  bool isOpen_ = false;
  std::uint64_t nextID_ = 1;
  std::vector<Waiter> waiters_;  // in arrival order
};

}  // namespace tarnivox
