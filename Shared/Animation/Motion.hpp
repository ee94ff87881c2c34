#pragma once
// How an animated value travels from 0 to 1: a spring given by its response and damping
// fraction, or an eased curve of a fixed duration.

#include <QEasingCurve>
#include <QPointF>

namespace tarnivox {

class Motion {
 public:
  // A spring that settles in about `response` seconds per oscillation; damping 1 does not
  // overshoot, smaller fractions do.
  static Motion spring(double response, double damping);
  // Starts fast and slows into the end, over `seconds`.
  static Motion easeOut(double seconds);
  // Starts slowly, speeds up and slows into the end, over `seconds`.
  static Motion easeInOut(double seconds);
  // At one speed all the way, over `seconds`: a turn that goes on while work runs.
  static Motion linear(double seconds);

  // Progress after `seconds`: 0 at the start, 1 at rest (a spring may pass 1 on the way).
  double progress(double seconds) const;
  // Seconds until the motion counts as settled.
  double duration() const { return duration_; }

 private:
  Motion() = default;
  // A cubic Bézier curve from (0, 0) to (1, 1) through the two control points.
  static Motion bezier(double seconds, QPointF first, QPointF second);
  bool isSpring_ = false;
  double omega_ = 0;    // spring: undamped angular frequency
  double damping_ = 1;  // spring: damping fraction
  QEasingCurve curve_;  // eased curve
  double duration_ = 0;
};

}  // namespace tarnivox
