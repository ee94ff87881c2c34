/*
 * Builds motions and evaluates them. Each factory fixes a duration up front, along with either
 * spring constants or a Bézier curve, and progress then picks the matching formula and pins both
 * ends to exactly 0 and 1.
 */
#include "Shared/Animation/Motion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPointF>

namespace tarnivox {

namespace {
constexpr double settledWithin = 0.001;  // a spring is at rest within a thousandth of its travel
}

Motion Motion::spring(double response, double damping) {
  Motion motion;
  motion.isSpring_ = true;
  // The floor on the response keeps the frequency finite for zero or negative input.
  motion.omega_ = 2 * std::numbers::pi / std::max(response, 0.001);
  motion.damping_ = std::clamp(damping, 0.01, 1.0);
  // The envelope of the deviation decays as e^(-damping·omega·t); allow for its amplitude.
  const double decay = motion.damping_ * motion.omega_;
  // At damping 1 the root is zero, so a fixed amplitude replaces the division. For response 0.3
  // and damping 0.6: decay 12.57, amplitude 1.25, duration ln(1250) / 12.57, about 0.57 s.
  const double amplitude = motion.damping_ < 1 ? 1 / std::sqrt(1 - motion.damping_ * motion.damping_) : 2.0;
  motion.duration_ = std::log(amplitude / settledWithin) / decay;
  return motion;
}

Motion Motion::bezier(double seconds, QPointF first, QPointF second) {
  Motion motion;
  motion.curve_ = QEasingCurve(QEasingCurve::BezierSpline);
  motion.curve_.addCubicBezierSegment(first, second, QPointF(1, 1));
  motion.duration_ = std::max(seconds, 0.0);
  return motion;
}

Motion Motion::easeOut(double seconds) { return bezier(seconds, QPointF(0, 0), QPointF(0.58, 1)); }

Motion Motion::linear(double seconds) { return bezier(seconds, QPointF(1.0 / 3, 1.0 / 3), QPointF(2.0 / 3, 2.0 / 3)); }

Motion Motion::easeInOut(double seconds) { return bezier(seconds, QPointF(0.42, 0), QPointF(0.58, 1)); }

double Motion::progress(double seconds) const {
  if (seconds <= 0) return 0;
  // This also keeps a zero duration from reaching the division below.
  if (seconds >= duration_) return 1;
  if (!isSpring_) return curve_.valueForProgress(seconds / duration_);
  const double zeta = damping_;
  const double w = omega_;
  // Critical damping needs its own formula: wd would be 0 and is divided by below.
  if (zeta >= 1) return 1 - std::exp(-w * seconds) * (1 + w * seconds);
  const double wd = w * std::sqrt(1 - zeta * zeta);
  return 1 - std::exp(-zeta * w * seconds) * (std::cos(wd * seconds) + zeta * w / wd * std::sin(wd * seconds));
}

}  // namespace tarnivox
