/*
 * Works out how far a display may be boosted and keeps factors and user caps within that. The
 * headroom's upper factor is the base of both the uncapped maximum and the cap's range.
 */
#include "Entities/XDR/XDRBoost.hpp"

#include <algorithm>
#include <cmath>

namespace tarnivox::XDRBoost {
namespace {

// `potential`, or the built-in limit for a built-in panel that can do more; 1 without extended range.
double upperFactor(const EDRHeadroom& headroom) {
  // Written as a negation so that a NaN potential also gives 1.
  if (!(headroom.potential > 1)) return 1;
  if (headroom.isBuiltIn && headroom.potential > builtInLimit) return builtInLimit;
  return headroom.potential;
}

}  // namespace

double maxFactor(const EDRHeadroom& headroom) { return upperFactor(headroom); }

ClosedRange<double> capRange(const EDRHeadroom& headroom) {
  double upper = upperFactor(headroom);
  if (headroom.isLift) upper = std::max(upper, liftCeiling);
  // A potential of 1.05 without lift leaves only 1.05...1.05.
  if (upper < minCap) return {upper, upper};
  return {std::min(upper, minCap), upper};
}

double calibratedMax(const EDRHeadroom& headroom, std::optional<double> cap) {
  if (!(headroom.potential > 1)) return 1;
  if (!cap || std::isnan(*cap)) return maxFactor(headroom);
  // On a lift display with potential 1.5, a cap of 1.8 stays 1.8, above the uncapped 1.5.
  return capRange(headroom).clamped(*cap);
}

double clamp(double factor, double max) {
  if (std::isnan(factor)) return 1;
  return std::min(std::max(factor, 1.0), std::max(max, 1.0));
}

std::int64_t nits(double factor, double sdrNits) {
  const double product = std::round(factor * sdrNits);
  // 2^63 is the first double beyond the integer range.
  if (!std::isfinite(product) || product >= 9223372036854775808.0 || product < -9223372036854775808.0) return 0;
  return static_cast<std::int64_t>(product);
}

double factor(double nitsValue, double sdrNits) { return nitsValue / sdrNits; }

}  // namespace tarnivox::XDRBoost
