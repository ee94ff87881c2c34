/*
 * Simulates time with a queue sorted by due time and scheduling number. schedule() adds an entry
 * and returns a handle that erases it; advance() steps the clocks from one due entry to the next
 * and runs each action.
 */
#include "Entities/Services/Time/VirtualClock.hpp"

namespace tarnivox {

struct VirtualClock::State {
  Date wall;
  Instant monotonic{std::chrono::hours(1)};
  std::uint64_t nextId = 1;
  // Ordered by due time, then by scheduling order.
  std::map<std::pair<Instant, std::uint64_t>, std::function<void()>> queue;
};

namespace {
class VirtualTimer : public TimerHandle {
 public:
  explicit VirtualTimer(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~VirtualTimer() override { cancel_(); }

 private:
  std::function<void()> cancel_;
};
}  // namespace

VirtualClock::VirtualClock(Date start) : state_(std::make_shared<State>()) { state_->wall = start; }

VirtualClock::~VirtualClock() = default;

Date VirtualClock::now() const { return state_->wall; }

Instant VirtualClock::monotonicNow() const { return state_->monotonic; }

Timer VirtualClock::schedule(Duration delay, std::function<void()> action) {
  if (delay < Duration::zero()) delay = Duration::zero();
  const auto key = std::make_pair(state_->monotonic + delay, state_->nextId++);
  state_->queue.emplace(key, std::move(action));
  std::weak_ptr<State> weak = state_;
  return std::make_unique<VirtualTimer>([weak, key] {
    // The weak pointer lets a handle outlive the clock, and erasing a key whose action has already
    // run does nothing.
    if (auto state = weak.lock()) state->queue.erase(key);
  });
}

void VirtualClock::advance(Duration delta) {
  const Instant target = state_->monotonic + delta;
  // The front is looked up afresh each round because an action may schedule or cancel others. With
  // waits of 2 s and 5 s, advance(3 s) runs the first at 2 s, leaves the second queued and ends at
  // 3 s.
  while (!state_->queue.empty()) {
    auto first = state_->queue.begin();
    if (first->first.first > target) break;
    const Instant due = first->first.first;
    state_->wall += std::chrono::duration_cast<Date::duration>(due - state_->monotonic);
    state_->monotonic = due;
    auto action = std::move(first->second);
    // Erased before the call, so the action can drop its own handle harmlessly.
    state_->queue.erase(first);
    action();
  }
  state_->wall += std::chrono::duration_cast<Date::duration>(target - state_->monotonic);
  state_->monotonic = target;
}

void VirtualClock::setNow(Date date) { state_->wall = date; }

std::size_t VirtualClock::pendingCount() const { return state_->queue.size(); }

}  // namespace tarnivox
