#pragma once
// The window server's list of screens: the displays that show a desktop (online, awake and not a
// hidden member of a mirror set) with their names and the areas beside a camera housing.

#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

struct Screen {
  std::optional<DisplayID> displayID;
  std::string localizedName;
  Rect frame;
  std::optional<Rect> auxiliaryTopLeftArea;
  std::optional<Rect> auxiliaryTopRightArea;
  double safeAreaTop = 0;
  // Extended dynamic range: the largest colour component value shown now, and the largest the
  // screen could show (1 = none).
  double maximumExtendedDynamicRangeColorComponentValue = 1;
  double maximumPotentialExtendedDynamicRangeColorComponentValue = 1;
};

class ScreenList {
 public:
  explicit ScreenList(DeskState& desk) : desk_(desk) {}
  std::vector<Screen> screens() const;

 private:
  DeskState& desk_;
};

}  // namespace tarnivox
