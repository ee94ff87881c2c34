#pragma once
// The window server's list of screens: the displays that show a desktop (online, awake and not a
// hidden member of a mirror set) with their names, frames, visible frames (without the menu bar)
// and the areas around a camera housing. Frames are in global points, y growing downwards, so a
// screen's top edge is its frame's minY.

#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

// Distances from a screen's edges that its content keeps clear.
struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Screen {
  std::optional<DisplayID> displayID;
  std::string localizedName;
  Rect frame;
  Rect visibleFrame;  // the frame without the menu bar when it shows
  std::optional<Rect> auxiliaryTopLeftArea;
  std::optional<Rect> auxiliaryTopRightArea;
  std::optional<Rect> notchArea;  // the camera housing between the two areas
  EdgeInsets safeAreaInsets;      // top: the strip beside the camera housing
  // Extended dynamic range: the largest colour component value shown now, and the largest the
  // screen could show (1 = none).
  double maximumExtendedDynamicRangeColorComponentValue = 1;
  double maximumPotentialExtendedDynamicRangeColorComponentValue = 1;
};

class ScreenList {
 public:
  explicit ScreenList(DeskState& desk) : desk_(desk) {}
  std::vector<Screen> screens() const;
  // The first screen of the list showing this display.
  std::optional<Screen> screen(DisplayID display) const;

 private:
  DeskState& desk_;
};

}  // namespace tarnivox
