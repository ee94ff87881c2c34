#pragma once
// The screens the application's windows really appear on. The simulated desk's screens lie over
// the screens of the display the process runs on point for point (one Xvfb screen, or the
// user's monitors), and the two need not match: a desk wider than the real screens places a
// window partly or wholly off them. A window placed by the desk's coordinates is therefore kept
// inside the real screen it is shown on, and the pointer is the real one wherever the platform
// has one. Main thread only.

#include <optional>
#include <vector>

#include "Entities/Common/Geometry.hpp"

namespace tarnivox::RealScreens {

struct Screen {
  Rect frame;
  Rect visibleFrame;  // without the desktop's panels
};

// False on the offscreen platform, whose one screen stands for nothing: the desk's coordinates
// are then taken as they are.
bool available();
// The platform's screens, the primary one first; empty when not `available()`.
std::vector<Screen> screens();
// The real pointer; absent when not `available()`.
std::optional<Point> pointer();

// The screen a frame is shown on: the first holding its centre, else the one it overlaps most,
// else the first (the primary). Absent without screens.
std::optional<Screen> holding(const Rect& frame, const std::vector<Screen>& screens);
// The first screen holding the point (min edges in, max edges out).
std::optional<Screen> under(Point point, const std::vector<Screen>& screens);
// The frame moved as little as it takes to lie inside `area`; a frame wider or taller than the
// area keeps its left or top edge on the area's.
Rect keptInside(const Rect& frame, const Rect& area);
// `frame` kept inside the real screen it is shown on; unchanged when there is none.
Rect keptOnScreen(const Rect& frame);

}  // namespace tarnivox::RealScreens
