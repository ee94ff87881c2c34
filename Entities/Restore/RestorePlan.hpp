#pragma once
// The changes that bring the connected displays back to a remembered configuration.

#include <map>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Restore/MirrorSetting.hpp"

namespace tarnivox {

struct RestorePlan {
  // Every entry that stops mirroring comes before every entry with a master.
  std::vector<MirrorSetting> mirrors;
  // Per display, the origin relative to the display that is to be main (at 0,0); empty leaves
  // the arrangement as it is, otherwise it holds every display that will not mirror.
  std::map<DisplayID, Point> origins;
  // Per display, an offered mode to switch to.
  std::map<DisplayID, DisplayMode> modes;
  // The display planned at 0,0 is not the current main display (only with origins).
  bool changesMain = false;

  bool isEmpty() const { return mirrors.empty() && origins.empty() && modes.empty(); }

  friend bool operator==(const RestorePlan&, const RestorePlan&) = default;
};

}  // namespace tarnivox
