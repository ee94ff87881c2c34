#pragma once
#include <memory>

namespace tarnivox {

// Tells a running task whether it has been replaced or cancelled.
class CancellationToken {
 public:
  CancellationToken() : cancelled_(std::make_shared<bool>(false)) {}
  bool isCancelled() const { return *cancelled_; }

 private:
  friend class TaskSlot;
  std::shared_ptr<bool> cancelled_;
};

// One pending task of a kind: starting a new one cancels the one before.
//   auto token = slot_.replace();
//   co_await clock.sleep(1s);
//   if (token.isCancelled()) co_return;
class TaskSlot {
 public:
  ~TaskSlot() { cancel(); }
  CancellationToken replace() {
    cancel();
    current_ = CancellationToken();
    active_ = true;
    return current_;
  }
  void cancel() {
    if (active_) *current_.cancelled_ = true;
    active_ = false;
  }
  bool isActive() const { return active_ && !current_.isCancelled(); }

 private:
  CancellationToken current_;
  bool active_ = false;
};

}  // namespace tarnivox
