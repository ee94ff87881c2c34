#pragma once
// One animated number of a view. `animateTo` starts from wherever the value is now (and does
// nothing when the value rests at the target already); `value()` answers the value at the
// driver's current moment, and the target when idle.
// `onFrame` runs on every frame while the animation runs (usually the widget's update()).
//
//   AnimatedValue reveal_{[this] { update(); }};
//   reveal_.animateTo(1, Motion::spring(0.2, 0.85));
//   ... paintEvent: reveal_.value()

#include <functional>

#include "Entities/Common/Date.hpp"
#include "Shared/Animation/Motion.hpp"

namespace tarnivox {

class AnimatedValue {
 public:
  explicit AnimatedValue(std::function<void()> onFrame, double initial = 0);
  ~AnimatedValue();
  AnimatedValue(const AnimatedValue&) = delete;
  AnimatedValue& operator=(const AnimatedValue&) = delete;

  void animateTo(double target, const Motion& motion);
  // A value that moves even while reduced motion is on (a size that springs rather than jumps);
  // the driver still ends it when reduced motion is switched on.
  void setMovesUnderReducedMotion(bool moves) { movesUnderReducedMotion_ = moves; }
  void jumpTo(double value);
  // An ambient value belongs to an endless loop that only decorates (an illustration): while
  // nothing but such values runs, frames come half as often.
  void setAmbient(bool ambient);
  bool isAmbient() const { return ambient_; }

  double value() const;
  double target() const { return to_; }
  bool isRunning() const { return running_; }

 private:
  friend class AnimationDriver;
  void frame(Instant now);
  void finish();

  std::function<void()> onFrame_;
  double from_;
  double to_;
  Motion motion_ = Motion::easeOut(0);
  Instant start_{};
  bool running_ = false;
  bool movesUnderReducedMotion_ = false;
  bool ambient_ = false;
};

}  // namespace tarnivox
