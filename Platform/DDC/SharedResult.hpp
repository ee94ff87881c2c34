#pragma once
// A result that many tasks on the main thread can await; set once, after which every waiter
// resumes in the order it began to wait and later waiters get it at once.

#include <coroutine>
#include <optional>
#include <vector>

namespace tarnivox {

template <class T>
class SharedResult {
 public:
  bool isSet() const { return value_.has_value(); }
  void set(T value) {
    value_ = std::move(value);
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto waiter : waiters) waiter.resume();
  }

  class Awaiter {
   public:
    explicit Awaiter(SharedResult& result) : result_(result) {}
    bool await_ready() const noexcept { return result_.isSet(); }
    void await_suspend(std::coroutine_handle<> handle) { result_.waiters_.push_back(handle); }
    T await_resume() const { return *result_.value_; }

   private:
    SharedResult& result_;
  };
  Awaiter wait() { return Awaiter(*this); }

 private:
  std::optional<T> value_;
  std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace tarnivox
