/*
 * Takes log10(lux + 1) as a share of its value at full light and clamps it: 99 lux gives 2 ÷
 * 3.301, about 0.61.
 */
#include "Entities/Brightness/AmbientCurve.hpp"

#include <cmath>

namespace tarnivox::AmbientCurve {

double logLux(double lux) { return std::log10((lux > 0 ? lux : 0) + 1); }

double levelForLogLux(double logValue) {
  static const double fullLog = std::log10(fullLux + 1);
  const double candidate = logValue / fullLog;
  if (std::isnan(candidate)) return levels.lowerBound;
  return levels.clamped(candidate);
}

double level(double lux) { return levelForLogLux(logLux(lux)); }

}  // namespace tarnivox::AmbientCurve
