/*
 * Measures how large a mode looks on a monitor and picks the group that looks most alike on
 * another. Each group is judged by its first mode alone, in a single pass that keeps the best
 * distance so far.
 */
#include "Entities/DisplayGroup/DisplayDensity.hpp"

#include <cmath>
#include <limits>

namespace tarnivox {

// 1600x1200 points on a 508x381 mm panel: the diagonals are 2000 points and 635 mm, or 25 inches,
// which gives 80.
double pointsPerInch(const DisplayMode& mode, Size physicalSizeMM) {
  const double points = std::sqrt(static_cast<double>(mode.width) * static_cast<double>(mode.width) +
                                  static_cast<double>(mode.height) * static_cast<double>(mode.height));
  const double inches =
      std::sqrt(physicalSizeMM.width * physicalSizeMM.width + physicalSizeMM.height * physicalSizeMM.height) / 25.4;
  return points / inches;
}

std::optional<ResolutionGroup> closestToDensity(double density, std::span<const ResolutionGroup> groups,
                                                Size physicalSizeMM) {
  // The negated comparisons also turn away NaN sizes, which a test for <= 0 would let through.
  if (!(physicalSizeMM.width > 0) || !(physicalSizeMM.height > 0) || groups.empty()) return std::nullopt;
  // A group without modes has no density and can never be chosen.
  const auto distance = [&](const ResolutionGroup& group) {
    return group.modes.empty() ? std::numeric_limits<double>::infinity() : std::fabs(pointsPerInch(group.modes.front(), physicalSizeMM) - density);
  };
  const ResolutionGroup* best = &groups.front();
  double bestDistance = distance(*best);
  for (const auto& candidate : groups.subspan(1)) {
    const double d = distance(candidate);
    // When distance and HiDPI flag are both equal, the earlier group stays.
    if (d < bestDistance || (d == bestDistance && candidate.isHiDPI && !best->isHiDPI)) {
      best = &candidate;
      bestDistance = d;
    }
  }
  return *best;
}

}  // namespace tarnivox
