/*
 * Moves one number from a start to a target over time and calls onFrame_ when it should be drawn
 * again. The value is not stored per frame: value() works it out from the start moment and the
 * driver's clock. While running_ is true the driver holds a pointer to this object, so the two
 * must change together.
 */
#include "Shared/Animation/AnimatedValue.hpp"

#include "Shared/Animation/AnimationDriver.hpp"

namespace tarnivox {

namespace {
double secondsBetween(Instant from, Instant to) { return std::chrono::duration<double>(to - from).count(); }
}  // namespace

AnimatedValue::AnimatedValue(std::function<void()> onFrame, double initial)
    : onFrame_(std::move(onFrame)), from_(initial), to_(initial) {}

AnimatedValue::~AnimatedValue() {
  // The driver keeps a bare pointer, which would dangle after this.
  if (running_) AnimationDriver::shared().stopped(this);
}

void AnimatedValue::animateTo(double target, const Motion& motion) {
  // Resting where it is asked to go: nothing moves, so nothing is drawn again.
  if (!running_ && to_ == target) return;
  auto& driver = AnimationDriver::shared();
  if ((driver.reducedMotion() && !movesUnderReducedMotion_) || motion.duration() <= 0) {
    jumpTo(target);
    return;
  }
  // Must come first: value() still reads the old target, motion and start. Turned round halfway
  // from 0 to 1, the new run begins at 0.5.
  from_ = value();
  to_ = target;
  motion_ = motion;
  start_ = driver.now();
  if (!running_) {
    running_ = true;
    driver.started(this);
  }
  if (onFrame_) onFrame_();
}

void AnimatedValue::jumpTo(double value) {
  const bool wasRunning = running_;
  if (running_) {
    running_ = false;
    AnimationDriver::shared().stopped(this);
  }
  // An animation that was running counts as a change, so its resting state is drawn too. The
  // callback comes last, when it may already start another animation.
  const bool changed = wasRunning || to_ != value || from_ != value;
  from_ = to_ = value;
  if (changed && onFrame_) onFrame_();
}

void AnimatedValue::setAmbient(bool ambient) {
  if (ambient == ambient_) return;
  ambient_ = ambient;
  // An idle value does not affect the frame rate; it is counted when it starts.
  if (running_) AnimationDriver::shared().pace();
}

double AnimatedValue::value() const {
  if (!running_) return to_;
  const double elapsed = secondsBetween(start_, AnimationDriver::shared().now());
  return from_ + (to_ - from_) * motion_.progress(elapsed);
}

void AnimatedValue::frame(Instant now) {
  // Ending through finish lands exactly on the target, wherever the motion's curve stands at that
  // moment.
  if (secondsBetween(start_, now) >= motion_.duration()) {
    finish();
    return;
  }
  if (onFrame_) onFrame_();
}

void AnimatedValue::finish() { jumpTo(to_); }

}  // namespace tarnivox
