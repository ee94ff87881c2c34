#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

// A clock that moves only when told. advance() runs every action that falls due on the way,
// in time order, with now() and monotonicNow() set to each action's due time.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(Date start = dateFromSecondsSince1970(1'800'000'000));
  ~VirtualClock() override;

  Date now() const override;
  Instant monotonicNow() const override;
  [[nodiscard]] Timer schedule(Duration delay, std::function<void()> action) override;

  // Moves both clocks forward by `delta`, running what falls due.
  void advance(Duration delta);
  // Runs what is due now (zero-delay actions) without moving time.
  void runDue() { advance(Duration::zero()); }
  // Sets wall time without moving the continuous clock (a clock change or a wake from sleep).
  void setNow(Date date);
  std::size_t pendingCount() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tarnivox
