/*
 * Builds repetition out of one-shot schedule() calls: each run arms the next one, and dropping the
 * handle ends the chain.
 */
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

namespace {
// Re-arms itself after each run; the shared state lets the handle cancel the chain.
class RepeatingTimer : public TimerHandle {
 public:
  RepeatingTimer(Clock& clock, Duration interval, std::function<void()> action)
      : state_(std::make_shared<State>(State{clock, interval, std::move(action), nullptr})) {
    arm(state_);
  }
  ~RepeatingTimer() override {
    state_->next.reset();
    state_->action = nullptr;
  }

 private:
  struct State {
    Clock& clock;
    Duration interval;
    std::function<void()> action;
    Timer next;
  };
  static void arm(const std::shared_ptr<State>& state) {
    // The state owns the pending timer, so a strong pointer captured in its action would form a
    // cycle.
    std::weak_ptr<State> weak = state;
    state->next = state->clock.schedule(state->interval, [weak] {
      auto strong = weak.lock();
      if (!strong || !strong->action) return;
      // The action may drop the handle, which clears state->action, so a copy is run; arming first
      // lets that drop cancel the next run too.
      auto action = strong->action;
      arm(strong);
      action();
    });
  }
  std::shared_ptr<State> state_;
};
}  // namespace

Timer Clock::repeat(Duration interval, std::function<void()> action) {
  return std::make_unique<RepeatingTimer>(*this, interval, std::move(action));
}

}  // namespace tarnivox
