#pragma once
// Capturing a display's anchor from the current frames, and re-placing anchored displays
// after a display changed size. Frames are in the global display space (points, y downward),
// keyed by hardware key.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Entities/Arrangement/LayoutAnchor.hpp"
#include "Entities/Common/Geometry.hpp"

namespace tarnivox::LayoutAnchors {

// The anchor that describes where `key` sits now; none when it touches no other display.
std::optional<LayoutAnchor> captured(const std::string& key, const std::map<std::string, Rect>& frames,
                                     const std::optional<LayoutAnchor>& previous);

// New origins of the displays that must move; none when nothing is to be done.
std::optional<std::map<std::string, Point>> reflowed(const std::map<std::string, Rect>& before,
                                                     const std::map<std::string, Rect>& current,
                                                     const std::map<std::string, LayoutAnchor>& anchors,
                                                     const std::set<std::string>& pinned, bool resized);

// Shared with the arrangement canvas.

// The side of `other` that `rect` touches: facing edges less than half a point apart and at
// least one point of shared span; left and right are tested before top and bottom.
std::optional<LayoutAnchor::Edge> edge(const Rect& rect, const Rect& other);

// A rectangle of `size` against `edge` of `parent`. With an alignment it sits at the start,
// centre or end of the side; without one, its old position along `parentWas` carries over.
// The origin is rounded to whole points, halves away from zero.
Rect placed(Size size, LayoutAnchor::Edge edge, const Rect& parent, std::optional<LayoutAnchor::Alignment> alignment,
            const Rect& was, const Rect& parentWas);
// The same without rounding.
Rect placedUnrounded(Size size, LayoutAnchor::Edge edge, const Rect& parent,
                     std::optional<LayoutAnchor::Alignment> alignment, const Rect& was, const Rect& parentWas);

// Pushes overlapping rectangles apart, at most 8 passes, stopping after a pass that moves
// nothing. For each pair i < j the later one moves away from the earlier unless it is fixed,
// else the earlier one unless it is fixed; each move takes the shorter way out.
void separate(std::vector<Rect>& rects, const std::vector<bool>& fixed);

}  // namespace tarnivox::LayoutAnchors
