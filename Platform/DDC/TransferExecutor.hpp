#pragma once
// Where the blocking I2C calls of a display chain run. The application gives every chain a
// thread of its own and resumes the waiting task on the main thread; tests and benchmarks run
// the calls in place.
//
//   auto transfer = [&] { status = library.writeI2C(...); };
//   co_await executor.run(display, transfer);

#include <coroutine>
#include <functional>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class TransferExecutor {
 public:
  virtual ~TransferExecutor() = default;

  // Runs `work` for the chain `lane`, then `done` on the main thread.
  virtual void start(DisplayID lane, std::function<void()> work, std::function<void()> done) = 0;
  // True when `start` would run `work` at once on the calling thread.
  virtual bool runsInPlace() const = 0;

  class Awaiter {
   public:
    Awaiter(TransferExecutor& executor, DisplayID lane, std::function<void()> work)
        : executor_(executor), lane_(lane), work_(std::move(work)) {}
    bool await_ready() {
      if (!executor_.runsInPlace()) return false;
      work_();
      return true;
    }
    void await_suspend(std::coroutine_handle<> handle) {
      executor_.start(lane_, std::move(work_), [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}

   private:
    TransferExecutor& executor_;
    DisplayID lane_;
    std::function<void()> work_;
  };

  Awaiter run(DisplayID lane, std::function<void()> work) { return Awaiter(*this, lane, std::move(work)); }
};

// Runs every call in place, on the calling thread.
class InPlaceTransferExecutor : public TransferExecutor {
 public:
  void start(DisplayID, std::function<void()> work, std::function<void()> done) override {
    work();
    done();
  }
  bool runsInPlace() const override { return true; }
};

}  // namespace tarnivox
