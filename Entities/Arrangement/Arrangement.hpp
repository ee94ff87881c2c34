#pragma once
// Pure operations on the arrangement: mirror sets, the main display, the canvas drawing of
// the desk in point or physical scale, and drag snapping. Coordinates are the global display
// space (points, origin at the main display's top-left corner, y downward).

#include <map>
#include <vector>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Arrangement/MirrorSet.hpp"
#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox::Arrangement {

// Canvas points between successive stacked mirror copies.
inline constexpr double mirrorStackOffset = 6;
// Millimetres per point when no display reports its physical size.
inline constexpr double fallbackMMPerPoint = 0.25;

// One set per master that has mirrors, in the masters' input order.
std::vector<MirrorSet> mirrorSets(const std::vector<DisplayPlacement>& placements);

// Whether a dragged mirror overlaps its master by less than half its own area.
bool isOutOfStack(const Rect& rect, const Rect& master);

// The origins of the displays that mirror nothing, shifted so that `id` (or the master it
// mirrors) stands at 0,0.
std::map<DisplayID, Point> settingMain(DisplayID id, const std::vector<DisplayPlacement>& placements);

// The origins shifted so that `main` stands at 0,0; unchanged when `main` has no entry.
std::map<DisplayID, Point> normalized(std::map<DisplayID, Point> origins, DisplayID main);

// Every display's rectangle on a canvas of size `fitting` with `padding` kept free, centred;
// the k-th mirror of a master is drawn at the master's rectangle offset by k × `stack`.
std::map<DisplayID, Rect> canvasRects(const std::vector<DisplayPlacement>& placements, bool physicalScale, Size fitting,
                                      double padding, Size stack);

// The mean millimetres per point of the displays that report a physical size.
double mmPerPoint(const std::vector<DisplayPlacement>& placements);

// Each display at its physical size in millimetres, touching displays still touching.
std::map<DisplayID, Rect> physicalLayout(const std::vector<DisplayPlacement>& placements, double mmPerPoint);

// The origin for a dragged display: aligned with a nearby edge or centre of another display
// within `threshold`, flush against one of its sides, overlapping none. `moving` does not
// change the result.
Point snapped(Point origin, Size size, DisplayID moving, const std::vector<Rect>& others, double threshold);

}  // namespace tarnivox::Arrangement
