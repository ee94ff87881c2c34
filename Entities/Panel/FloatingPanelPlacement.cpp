/*
 * Picks the corner the floating panel hangs from and derives the panel's frame from it, so a
 * resize around the same anchor keeps that corner still.
 */
#include "Entities/Panel/FloatingPanelPlacement.hpp"

#include <algorithm>

namespace tarnivox {

std::optional<Point> FloatingPanelPlacement::anchor(const std::vector<Screen>& screens, Point pointer) {
  if (screens.empty()) return std::nullopt;
  const auto under = std::find_if(screens.begin(), screens.end(),
                                  [&](const Screen& screen) { return screen.frame.contains(pointer); });
  const Rect visible = (under == screens.end() ? screens.front() : *under).visibleFrame;
  return Point{visible.maxX() - inset, visible.minY() + inset};
}

Rect FloatingPanelPlacement::frame(Point anchor, Size size) {
  // With the anchor at (1430, 35), a 300 by 400 panel starts at x 1130.
  return Rect(anchor.x - size.width, anchor.y, size.width, size.height);
}

}  // namespace tarnivox
