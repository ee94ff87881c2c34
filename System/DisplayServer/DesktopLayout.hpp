#pragma once
// Where the display server puts the displays when a configuration is completed: the main
// display's origin becomes (0, 0), and every other display is moved to the closest position
// where it neither overlaps another display nor floats apart from the rest, so that the
// desktop stays one connected whole. Displays that mirror another take its origin.

#include <cstdint>
#include <map>

#include "System/Desk/Desk.hpp"

namespace tarnivox::DesktopLayout {

// Settles the online displays of `desk` (nothing when the desk keeps origins verbatim), adding
// the "moved" flag to `notices` for each display whose origin changed. `notices` also tells
// which displays the configuration itself moved: those give way to the others.
void settle(Desk& desk, std::map<DisplayID, std::uint32_t>& notices);

}  // namespace tarnivox::DesktopLayout
