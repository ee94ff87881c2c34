#pragma once
// Awaits a completion that the system reports on a thread of its own, resuming the waiting
// task on the main thread:
//
//   const auto error = co_await MainThreadCompletion<std::optional<int>>([&](auto complete) {
//     manager.connect(device, [complete](std::optional<int> e) { complete(e); });
//   });
//
// `complete` may be called from any thread, once. When the waiting task is destroyed first, the
// late result is dropped.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace tarnivox {

template <class T>
class MainThreadCompletion {
 public:
  using Complete = std::function<void(T)>;

  explicit MainThreadCompletion(std::function<void(Complete)> start) : start_(std::move(start)) {}
  MainThreadCompletion(const MainThreadCompletion&) = delete;
  MainThreadCompletion& operator=(const MainThreadCompletion&) = delete;
  // GCC moves the awaited temporary into the coroutine frame before suspending.
  MainThreadCompletion(MainThreadCompletion&& other) noexcept
      : start_(std::move(other.start_)), state_(std::move(other.state_)) {}
  MainThreadCompletion& operator=(MainThreadCompletion&&) = delete;
  ~MainThreadCompletion() {
    if (state_) state_->abandoned = true;
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    state_ = std::make_shared<State>();
    state_->handle = handle;
    start_([state = state_](T value) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [state, value = std::move(value)]() mutable {
            if (state->abandoned || state->value) return;
            state->value = std::move(value);
            state->handle.resume();
          },
          Qt::QueuedConnection);
    });
  }
  T await_resume() { return std::move(*state_->value); }

 private:
  struct State {
    std::coroutine_handle<> handle;
    std::optional<T> value;
    bool abandoned = false;  // touched on the main thread only
  };
  std::function<void(Complete)> start_;
  std::shared_ptr<State> state_;
};

}  // namespace tarnivox
