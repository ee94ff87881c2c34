#pragma once
// The one clock of every view animation. While any animation runs, it ticks them all at the
// same moment, once for each refresh of the screen and sixty times a second at most (half as
// often while only ambient animations run: the endless loops of illustrations); paint code then reads each value for that moment.
// Tests hand it a VirtualClock (tests/Support/ViewTesting.hpp), so animations step with
// virtual time and never sleep. With reduced motion on, every animation jumps to its end.

#include <memory>
#include <set>

#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class AnimatedValue;

class AnimationDriver {
 public:
  static AnimationDriver& shared();

  // The clock frames are timed by; none gives the system clock.
  void setClock(Clock* clock);
  Clock& clock();
  Instant now() { return clock().monotonicNow(); }

  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool on);

  // Ends every running animation at its target.
  void finishAll();

 private:
  friend class AnimatedValue;
  AnimationDriver();
  void started(AnimatedValue* value);
  void stopped(AnimatedValue* value);
  void tick();
  // Starts, restarts or stops the frame timer for what runs now.
  void pace();

  std::unique_ptr<Clock> systemClock_;
  Clock* clock_ = nullptr;
  bool reducedMotion_ = false;
  std::set<AnimatedValue*> running_;
  Timer frames_;
  Duration pace_{};  // of `frames_`
};

}  // namespace tarnivox
