#pragma once
// Where the floating control panel goes: its top-right corner is pinned 10 points inside the
// top-right of the visible frame of the screen under the pointer, and the panel hangs from that
// corner, growing to the left and downwards (global points, y growing downwards).

#include <optional>
#include <vector>

#include "Entities/Common/Geometry.hpp"

namespace tarnivox {

struct FloatingPanelPlacement {
  struct Screen {
    Rect frame;
    Rect visibleFrame;  // without the menu bar and the Dock
  };

  static constexpr double inset = 10;

  // The corner for the first screen, in the given order, whose frame holds the pointer (min
  // edges in, max edges out); else for the main screen, the first one. Nothing without screens.
  static std::optional<Point> anchor(const std::vector<Screen>& screens, Point pointer);
  // The panel's frame of the given size, its top-right corner at `anchor`.
  static Rect frame(Point anchor, Size size);
};

}  // namespace tarnivox
