#pragma once
// An asynchronous stream of events, read on the main thread with `co_await stream.next()`.
// The producer keeps a Sender; the stream's owner is the only consumer, and dropping the
// stream ends the registration (the sender's sends then return false, and the producer can
// forget it). With Buffering::newestOnly a burst that arrives while the consumer is busy is
// seen as one event, the newest.

#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

namespace tarnivox {

enum class Buffering { all, newestOnly };

template <class T>
class EventStream {
  struct State {
    Buffering buffering;
    std::deque<T> pending;
    std::coroutine_handle<> waiter;
  };

 public:
  class Sender {
   public:
    Sender() = default;
    // Delivers an event; false once the consumer has dropped the stream. Call on the main thread.
    bool send(T event) const {
      auto state = state_.lock();
      if (!state) return false;
      if (state->buffering == Buffering::newestOnly) state->pending.clear();
      state->pending.push_back(std::move(event));
      if (auto waiter = std::exchange(state->waiter, {})) waiter.resume();
      return true;
    }
    bool isConnected() const { return !state_.expired(); }

   private:
    friend class EventStream;
    explicit Sender(std::weak_ptr<State> state) : state_(std::move(state)) {}
    std::weak_ptr<State> state_;
  };

  static std::pair<EventStream, Sender> make(Buffering buffering = Buffering::all) {
    auto state = std::make_shared<State>(State{buffering, {}, {}});
    Sender sender{state};
    return {EventStream(std::move(state)), std::move(sender)};
  }

  EventStream(EventStream&&) noexcept = default;
  EventStream& operator=(EventStream&&) noexcept = default;
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  bool hasPending() const { return state_ && !state_->pending.empty(); }

  class NextAwaiter {
   public:
    explicit NextAwaiter(State& state) : state_(state) {}
    bool await_ready() const noexcept { return !state_.pending.empty(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state_.waiter = handle; }
    T await_resume() {
      T event = std::move(state_.pending.front());
      state_.pending.pop_front();
      return event;
    }

   private:
    State& state_;
  };

  // The next event; waits when none is pending.
  NextAwaiter next() { return NextAwaiter(*state_); }

 private:
  explicit EventStream(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace tarnivox
