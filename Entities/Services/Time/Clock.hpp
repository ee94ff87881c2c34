#pragma once
// The one source of time for models, services and engines. The application uses SystemClock;
// tests use VirtualClock and move time forward themselves, so waits of seconds run instantly.

#include <coroutine>
#include <functional>
#include <memory>

#include "Entities/Common/Date.hpp"

namespace tarnivox {

// A scheduled action; destroying the handle cancels it.
class TimerHandle {
 public:
  virtual ~TimerHandle() = default;
};
using Timer = std::unique_ptr<TimerHandle>;

class Clock {
 public:
  virtual ~Clock() = default;

  // Wall-clock time.
  virtual Date now() const = 0;
  // The continuous clock: never goes back, keeps counting through sleep.
  virtual Instant monotonicNow() const = 0;

  // Runs `action` once on the main thread after `delay` of continuous time (never inline,
  // even for a zero delay). Dropping the handle cancels it.
  [[nodiscard]] virtual Timer schedule(Duration delay, std::function<void()> action) = 0;
  // Runs `action` every `interval` until the handle is dropped.
  [[nodiscard]] Timer repeat(Duration interval, std::function<void()> action);

  class SleepAwaiter {
   public:
    SleepAwaiter(Clock& clock, Duration delay) : clock_(clock), delay_(delay) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
      timer_ = clock_.schedule(delay_, [handle] { handle.resume(); });
    }
    void await_resume() noexcept { timer_.reset(); }

   private:
    Clock& clock_;
    Duration delay_;
    Timer timer_;  // lives in the coroutine frame: destroying the frame cancels the wake-up
  };

  // `co_await clock.sleep(3s);` on the main thread.
  SleepAwaiter sleep(Duration delay) { return SleepAwaiter(*this, delay); }
};

}  // namespace tarnivox
