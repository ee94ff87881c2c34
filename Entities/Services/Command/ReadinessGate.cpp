#include "Entities/Services/Command/ReadinessGate.hpp"

#include <algorithm>
#include <utility>

namespace tarnivox {

// Appends the caller to the waiters and starts its timer in one step, so that neither the timer
// nor open() can act between them.
class ReadinessGate::WaitAwaiter {
 public:
  WaitAwaiter(ReadinessGate& gate, Duration timeout) : gate_(gate), timeout_(timeout) {}
  bool await_ready() const noexcept { return gate_.isOpen_; }
  void await_suspend(std::coroutine_handle<> caller) {
    const auto id = gate_.nextID_++;
    gate_.waiters_.push_back(Waiter{id, caller, &result_, nullptr});
    gate_.waiters_.back().timer = gate_.clock_.schedule(timeout_, [gate = &gate_, id] { gate->expire(id); });
  }
  bool await_resume() const noexcept { return result_; }

 private:
  ReadinessGate& gate_;
  Duration timeout_;
  bool result_ = true;  // stays true only when the gate was already open
};

ReadinessGate::~ReadinessGate() { expireAll(); }

void ReadinessGate::expireAll() {
  auto waiters = std::exchange(waiters_, {});
  for (auto& waiter : waiters) resume(std::move(waiter), false);
}

void ReadinessGate::open() {
  if (isOpen_) return;
  isOpen_ = true;
  auto waiters = std::exchange(waiters_, {});
  for (auto& waiter : waiters) resume(std::move(waiter), true);
}

QCoro::Task<bool> ReadinessGate::wait(Duration timeout) {
  if (isOpen_) co_return true;
  co_return co_await WaitAwaiter(*this, timeout);
}

void ReadinessGate::expire(std::uint64_t id) {
  const auto it = std::find_if(waiters_.begin(), waiters_.end(), [id](const Waiter& w) { return w.id == id; });
  if (it == waiters_.end()) return;  // open() came first
  Waiter waiter = std::move(*it);
  waiters_.erase(it);
  resume(std::move(waiter), false);
}

void ReadinessGate::resume(Waiter waiter, bool result) {
  *waiter.result = result;
  waiter.timer.reset();  // a waiter is resumed once: its timer must not fire again
  waiter.caller.resume();
}

}  // namespace tarnivox
