#pragma once
// Where the display map draws everything, worked out in one place from the arrangement model
// and the map's size: the canvas rectangles, the tiles in drawing order (with their drag
// offsets), the mirror badges, the drag overlay (ghost, moved rectangle, guides, anchor, split
// label) and the drop target of a link. Paint, hit tests and tests all read it.

#include <map>
#include <optional>
#include <vector>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Common/Geometry.hpp"

namespace tarnivox {

class ArrangementModel;

enum class DisplayMapStyle { mini, window };

struct MapInsets {
  double top = 14;
  double leading = 14;
  double bottom = 14;
  double trailing = 14;
  friend bool operator==(const MapInsets&, const MapInsets&) = default;
};

struct DisplayMapGeometry {
  // The sizes that differ by style.
  struct Metrics {
    Size stack;            // step between stacked mirrors
    double dotStep = 0;    // dot grid
    double badgeDiameter = 0;
    double clipRadius = 0;  // the map's rounded clip
  };
  static Metrics metrics(DisplayMapStyle style);

  struct Tile {
    DisplayPlacement placement;
    Rect rect;  // as drawn: its canvas rectangle moved by the drag offset
    double scale = 1;  // canvas points per display point
    bool dragged = false;
    bool selected = false;
    double z = 0;
  };
  struct Badge {
    DisplayID master = 0;
    Point centre;
  };
  struct Overlay {
    DisplayID display = 0;
    Rect ghost;  // where the display is now
    Rect base;   // where the moved rectangle starts
    Rect moved;
    bool isMirror = false;
    bool splits = false;
    std::vector<double> verticalX;    // guides, map coordinates
    std::vector<double> horizontalY;
    std::optional<Point> anchor;
    Point splitLabelCentre;
  };

  Size map;
  MapInsets insets;
  Size fitting;                      // the area the rectangles are fitted in
  std::map<DisplayID, Rect> rects;   // canvas rectangles in map coordinates
  std::vector<Tile> tiles;           // back to front
  std::vector<Badge> badges;         // only while nothing is dragged
  std::optional<Overlay> overlay;    // only while a display is dragged

  static DisplayMapGeometry of(const ArrangementModel& model, DisplayMapStyle style, MapInsets insets, Size map);

  // The topmost tile under the point; null when none.
  const Tile* tileAt(Point point) const;
  // The badge under the point; null when none.
  const Badge* badgeAt(Point point, double diameter) const;
  // The display a link from `source` dropped at `point` makes a mirror of it: the first
  // placement in the model's order that is not `source`, mirrors nothing and whose rectangle
  // holds the point.
  std::optional<DisplayID> dropTarget(const std::vector<DisplayPlacement>& placements, DisplayID source,
                                      Point point) const;
  // Keeps the split label's centre 130 points in from the insets horizontally and within the
  // top and bottom insets vertically; on a map too narrow for that, at the left bound.
  static Point clampLabel(Point centre, MapInsets insets, Size map);
  static constexpr double labelMargin = 130;
  // The badge's centre lies this far in from its master's right edge, on its bottom edge.
  static constexpr double badgeInset = 18;
};

}  // namespace tarnivox
