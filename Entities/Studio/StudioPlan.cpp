/*
 * Sizes equal tiles for a canvas, then lays displays out in the arrangement. The constructor fixes
 * the tile size first, since margins, frames and configs derive from it. origins() reuses that
 * size to place tiles around the main one and line up the other displays beside them.
 * restoreOrigins() is static and works only from the maps it is given.
 */
#include "Entities/Studio/StudioPlan.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "Entities/Common/Uuid.hpp"

namespace tarnivox {

namespace {

// Pixels of one of `count` tiles over `length` points: the gutter counts before, between and
// after the tiles; lowered to a multiple of twice the scale; never below 2.
double tilePixels(int count, double length, double gutter, double scale) {
  double p = std::floor(scale * ((length - gutter * (count + 1)) / count));
  // A multiple of twice the scale makes the size an even number of points. Three tiles over 2560
  // points with gutter 12 at scale 2 give 1674 pixels, lowered to 1672, or 836 points.
  p -= std::fmod(p, 2 * scale);
  // Also catches sizes that are not numbers or beyond any display.
  if (!(p >= 3) || !(p <= 1e15)) return 2;
  return p;
}

std::string tileName(int index) { return "Студия " + std::to_string(index + 1); }

}  // namespace

StudioPlan::StudioPlan(StudioLayout layout, Size canvas, double scale, double refreshRate, double gap)
    : layout_(layout), refreshRate_(refreshRate) {
  const int n = layout.columns();
  const int m = layout.rows();
  const double s0 = std::round(scale);
  // Scales that round below 2 or are not finite count as 1, so the divisions below stay valid.
  const double s = s0 >= 2 && std::isfinite(s0) ? s0 : 1;
  const bool hiDPI = s0 == 2;

  const double pixelWidth = tilePixels(n, canvas.width, gap, s);
  const double pixelHeight = tilePixels(m, canvas.height, gap, s);
  tileSize_ = {pixelWidth / s, pixelHeight / s};

  // Rounding leaves spare points, split between both sides: 2560 - (2 * 12 + 3 * 836) = 28 gives a
  // margin of 14.
  const double marginX = std::floor((canvas.width - ((n - 1) * gap + n * tileSize_.width)) / 2);
  const double marginY = std::floor((canvas.height - ((m - 1) * gap + m * tileSize_.height)) / 2);

  for (int i = 0; i < layout.count(); ++i) {
    const int row = i / n;
    const int column = i % n;
    frames_.emplace_back(marginX + column * (tileSize_.width + gap), marginY + row * (tileSize_.height + gap),
                         tileSize_.width, tileSize_.height);
    configs_.emplace_back(Uuid::random(), tileName(i), static_cast<std::int64_t>(pixelWidth),
                          static_cast<std::int64_t>(pixelHeight), hiDPI, hiDPI ? 218 : 110,
                          VirtualScreenConfig::studioProductID,
                          VirtualScreenConfig::stableSerial("studio:" + std::to_string(i)),
                          std::vector<double>{refreshRate});
  }
}

int StudioPlan::mainTile(DockEdge dockEdge, std::optional<int> choice) const {
  return layout_.mainTile(dockEdge, choice);
}

std::map<DisplayID, Point> StudioPlan::origins(const std::vector<DisplayID>& tiles, DisplayID target,
                                               const std::vector<DisplayPlacement>& placements, DockEdge dockEdge,
                                               std::optional<int> mainChoice) const {
  const int n = layout_.columns();
  const double w = tileSize_.width;
  const double h = tileSize_.height;
  const int main = mainTile(dockEdge, mainChoice);
  const int mainRow = main / n;
  const int mainColumn = main % n;

  std::map<DisplayID, Point> result;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const auto position = static_cast<int>(i);
    result[tiles[i]] = Point{(position % n - mainColumn) * w, (position / n - mainRow) * h};
  }

  // A mirroring target is left out of the row below, so the display it mirrors takes the first
  // place instead.
  DisplayID anchor = target;
  for (const auto& placement : placements)
    if (placement.id == target && placement.mirrorOf) anchor = *placement.mirrorOf;

  std::vector<const DisplayPlacement*> others;
  for (const auto& placement : placements)
    if (!placement.mirrorOf && std::find(tiles.begin(), tiles.end(), placement.id) == tiles.end())
      others.push_back(&placement);
  std::stable_sort(others.begin(), others.end(), [anchor](const DisplayPlacement* a, const DisplayPlacement* b) {
    if ((a->id == anchor) != (b->id == anchor)) return a->id == anchor;
    // Both are the anchor here; neither may precede the other, or the sort would lack a strict
    // order.
    if (a->id == anchor) return false;
    if (a->frame.minX() != b->frame.minX()) return a->frame.minX() < b->frame.minX();
    return a->frame.minY() < b->frame.minY();
  });

  if (dockEdge == DockEdge::right) {
    // Leftwards from the tile block, away from a right-hand Dock.
    double x = -mainColumn * w;
    for (const auto* placement : others) {
      // An origin is a left edge, so the width comes off before placing; the other branch places
      // first, then advances.
      x -= placement->frame.width();
      result[placement->id] = Point{x, 0};
    }
  } else {
    double x = (n - mainColumn) * w;
    for (const auto* placement : others) {
      result[placement->id] = Point{x, 0};
      x += placement->frame.width();
    }
  }
  return result;
}

std::map<DisplayID, Point> StudioPlan::restoreOrigins(const std::map<DisplayID, Rect>& saved,
                                                      const std::set<DisplayID>& online,
                                                      const std::map<DisplayID, Rect>& tiles) {
  std::map<DisplayID, Point> result;
  double x = 0;
  bool anyKept = false;
  for (const auto& [id, frame] : saved) {
    if (!online.contains(id) || tiles.contains(id)) continue;
    result[id] = frame.origin;
    // The first kept display sets x outright, because a maximum with the initial 0 would leave a
    // gap when all of them end left of 0. With one ending at -200, the tiles start at -200.
    x = anyKept ? std::max(x, frame.maxX()) : frame.maxX();
    anyKept = true;
  }
  for (const auto& [id, frame] : tiles) {
    if (!online.contains(id)) continue;
    result[id] = Point{x, 0};
    x += frame.width();
  }
  return result;
}

}  // namespace tarnivox
