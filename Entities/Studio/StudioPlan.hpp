#pragma once
// The studio's tiling of one target display for one mode: the tile size, where each tile is
// drawn on the target, the virtual displays that become the tiles, and where tiles and other
// displays go in the arrangement while the studio runs and after it stops.

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Studio/DockEdge.hpp"
#include "Entities/Studio/StudioLayout.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

namespace tarnivox {

class StudioPlan {
 public:
  // The gap between tiles and around them, in points.
  static constexpr double gutter = 12;

  // `canvas` is the target mode's size in points, `scale` its pixels per point.
  StudioPlan(StudioLayout layout, Size canvas, double scale, double refreshRate, double gutter);

  StudioLayout layout() const { return layout_; }
  // One tile in points; whole numbers.
  Size tileSize() const { return tileSize_; }
  // Per tile, in tile order: where it is drawn on the target (origin top-left, y downward).
  const std::vector<Rect>& frames() const { return frames_; }
  // Per tile, in tile order: the virtual display that becomes the tile. Ids are new in every
  // plan; serials depend only on the tile's position.
  const std::vector<VirtualScreenConfig>& configs() const { return configs_; }
  double refreshRate() const { return refreshRate_; }

  int mainTile(DockEdge dockEdge, std::optional<int> choice) const;

  // New origins while the studio runs: the main tile at (0, 0), the tiles around it, and every
  // other display that mirrors nothing in one row beside the tile block, the target (or the
  // display it mirrors) first.
  std::map<DisplayID, Point> origins(const std::vector<DisplayID>& tiles, DisplayID target,
                                     const std::vector<DisplayPlacement>& placements, DockEdge dockEdge,
                                     std::optional<int> mainChoice) const;

  // The arrangement to put back when the studio stops: the saved origins of the displays still
  // online, then the online tiles in ascending id order in a row to their right.
  static std::map<DisplayID, Point> restoreOrigins(const std::map<DisplayID, Rect>& saved,
                                                   const std::set<DisplayID>& online,
                                                   const std::map<DisplayID, Rect>& tiles);

 private:
  StudioLayout layout_;
  Size tileSize_;
  std::vector<Rect> frames_;
  std::vector<VirtualScreenConfig> configs_;
  double refreshRate_;
};

}  // namespace tarnivox
