#pragma once
// Limits of extra brightness. A boost factor multiplies the display's SDR white: 1 is no
// boost, 1.5 half as bright again.

#include <cstdint>
#include <optional>

#include "Entities/Common/ClosedRange.hpp"
#include "Entities/XDR/EDRHeadroom.hpp"

namespace tarnivox::XDRBoost {

inline constexpr double builtInSDRNits = 600;
inline constexpr double builtInSustainedNits = 1000;
// Headroom potential given to a display boosted by gamma lift.
inline constexpr double liftMaxFactor = 1.5;
// Largest factor a user cap may reach on a lift display.
inline constexpr double liftCeiling = 2.0;
// Smallest upper bound a user cap may set.
inline constexpr double minCap = 1.1;
// The built-in panel is never boosted beyond its sustained brightness: 5/3 of its SDR white.
inline constexpr double builtInLimit = builtInSustainedNits / builtInSDRNits;

// The largest factor without a user cap.
double maxFactor(const EDRHeadroom& headroom);
// The range a user cap may take.
ClosedRange<double> capRange(const EDRHeadroom& headroom);
// The largest factor allowed now: the cap limited to `capRange`, or `maxFactor` without one.
double calibratedMax(const EDRHeadroom& headroom, std::optional<double> cap);
// A factor limited to 1...max(max, 1); NaN gives 1.
double clamp(double factor, double max);
// factor × sdrNits rounded half away from zero; 0 when that is not finite or does not fit.
std::int64_t nits(double factor, double sdrNits);
double factor(double nits, double sdrNits);

}  // namespace tarnivox::XDRBoost
