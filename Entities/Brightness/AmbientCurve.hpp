#pragma once
#include "Entities/Common/ClosedRange.hpp"

// The brightness level that ambient light asks for: it grows with the logarithm of the light.
namespace tarnivox::AmbientCurve {

// The illuminance that maps to the full level.
inline constexpr double fullLux = 2000;
// The levels the curve produces.
inline constexpr ClosedRange<double> levels{0.1, 1};

// log10(lux + 1); negative and NaN readings count as 0 lux.
double logLux(double lux);
// A log illuminance on the curve: logLux ÷ log10(2001), limited to `levels`.
double levelForLogLux(double logLux);
// levelForLogLux(logLux(lux)): 0 lux gives 0.1, 2000 lux and more give 1.
double level(double lux);

}  // namespace tarnivox::AmbientCurve
