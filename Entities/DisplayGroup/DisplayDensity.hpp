#pragma once
// Density matching for display groups: how many points per inch a mode gives on a monitor of
// known physical size, and which resolution group of another monitor comes closest to that.

#include <optional>
#include <span>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Display/ResolutionGroup.hpp"

namespace tarnivox {

// The mode's diagonal in points over the physical diagonal in inches. A zero physical size
// gives an infinite or undefined result: pass only sizes that are known.
double pointsPerInch(const DisplayMode& mode, Size physicalSizeMM);

// The group whose first mode's density is nearest to `density` (on a tie a HiDPI group beats
// one that is not); none for a physical size that is not positive or for no groups.
std::optional<ResolutionGroup> closestToDensity(double density, std::span<const ResolutionGroup> groups,
                                                Size physicalSizeMM);

}  // namespace tarnivox
