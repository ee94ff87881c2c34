/*
 * Smooths light readings on the logarithmic scale and holds the level still through small changes,
 * while trusts() accepts zeros only once enough have come with no positive or covered reading
 * between.
 */
#include "Entities/Brightness/AmbientSmoother.hpp"

#include <cmath>
#include <limits>

#include "Entities/Brightness/AmbientCurve.hpp"

namespace tarnivox {

bool AmbientSmoother::trusts(double lux, bool covered) {
  if (!std::isfinite(lux)) return false;
  if (covered) {
    zeroReads = 0;
    return false;
  }
  if (lux > 0) {
    zeroReads = 0;
    return true;
  }
  if (zeroReads < std::numeric_limits<int>::max()) ++zeroReads;
  return zeroReads >= zeroReadsToTrust;
}

double AmbientSmoother::update(double lux) {
  if (!std::isfinite(lux)) return level.value_or(AmbientCurve::levels.lowerBound);
  double l = AmbientCurve::logLux(lux);
  if (logLux) l = *logLux + (l - *logLux) * smoothing;
  logLux = l;
  const double candidate = AmbientCurve::levelForLogLux(l);
  const bool atEnd = candidate == AmbientCurve::levels.lowerBound || candidate == AmbientCurve::levels.upperBound;
  // The ends of the range skip the hold, or the level could stop just short of them.
  if (level && std::abs(candidate - *level) < hysteresis && !atEnd) return *level;
  level = candidate;
  return candidate;
}

}  // namespace tarnivox
