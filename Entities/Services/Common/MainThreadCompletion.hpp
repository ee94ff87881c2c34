#pragma once
// Awaits a completion that the system reports on a thread of its own, resuming the waiting
// task on the main thread:
//
//   auto connect = [&](auto complete) {
//     manager.connect(device, [complete](std::optional<int> e) { complete(e); });
//   };
//   const auto error = co_await MainThreadCompletion<std::optional<int>>(connect);
//
// `complete` may be called from any thread, once. When the waiting task is destroyed first, the
// late result is dropped. When the result can no longer arrive (every copy of `complete` and the
// queued delivery are gone without resuming it: the system dropped the request, or the
// application quit before the main thread took the result), the waiting coroutine is destroyed
// where it stands, so that a task nobody awaits frees what it holds instead of waiting forever.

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
    auto pending = std::make_shared<Pending>(state_);
    start_([pending](T value) {
      QCoreApplication* const application = QCoreApplication::instance();
      if (!application) return;
      QMetaObject::invokeMethod(
          application,
          [pending, value = std::move(value)]() mutable {
            State& state = *pending->state;
            if (state.abandoned || state.value) return;
            state.value = std::move(value);
            state.handle.resume();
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
  // Shared by every copy of `complete` and the queued delivery; the last one gone destroys a
  // coroutine that neither took its result nor was destroyed by its owner.
  struct Pending {
    explicit Pending(std::shared_ptr<State> s) : state(std::move(s)) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() {
      if (state->abandoned || state->value) return;
      state->abandoned = true;
      state->handle.destroy();
    }
    std::shared_ptr<State> state;
  };
  std::function<void(Complete)> start_;
  std::shared_ptr<State> state_;
};

}  // namespace tarnivox
