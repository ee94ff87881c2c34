/*
 * Turns the arrangement model and the map's size into one value that paint and hit tests then
 * read. `of` fits the canvas rectangles first, builds the tiles from them with the drag offset
 * added, and ends with either badges (no drag) or the overlay (drag), never both. `rects` stays
 * free of drag offsets while `tiles` carries them, so `tileAt` follows a drag and `dropTarget`
 * does not. The result does not follow later model changes; call `of` again for those.
 */
#include "Widgets/DisplayMap/DisplayMapGeometry.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/Arrangement/Arrangement.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"

namespace tarnivox {

DisplayMapGeometry::Metrics DisplayMapGeometry::metrics(DisplayMapStyle style) {
  if (style == DisplayMapStyle::window) return {Size{16, 24}, 22, 24, 0};
  return {Size{8, 17}, 14, 18, 18};
}

DisplayMapGeometry DisplayMapGeometry::of(const ArrangementModel& model, DisplayMapStyle style, MapInsets insets,
                                          Size map) {
  DisplayMapGeometry g;
  g.map = map;
  g.insets = insets;
  const auto& placements = model.placements();
  const auto sets = Arrangement::mirrorSets(placements);
  std::size_t depth = 0;
  for (const auto& set : sets) depth = std::max(depth, set.mirrors.size());
  const auto m = metrics(style);
  const double d = static_cast<double>(depth);
  // The deepest set's stacking steps come off the room before fitting. With 14-point insets, two
  // mirrors and the window step of 16, a map 400 wide leaves 400 - 28 - 32 = 340.
  g.fitting = Size{map.width - insets.leading - insets.trailing - d * m.stack.width,
                   map.height - insets.top - insets.bottom - d * m.stack.height};
  for (auto [id, rect] : Arrangement::canvasRects(placements, model.physicalScale(), g.fitting, 0, m.stack))
    g.rects.emplace(id, rect.offsetBy(insets.leading, insets.top));

  const auto& drag = model.drag();
  const DisplayPlacement* dragged = drag ? model.placement(drag->id) : nullptr;

  // Mirrors first, underneath their masters; the model's order kept within each group.
  std::vector<DisplayPlacement> order(placements.begin(), placements.end());
  std::stable_sort(order.begin(), order.end(),
                   [](const DisplayPlacement& a, const DisplayPlacement& b) { return a.mirrors() && !b.mirrors(); });
  for (const auto& p : order) {
    const auto own = g.rects.find(p.id);
    if (own == g.rects.end()) continue;
    Tile tile;
    tile.placement = p;
    tile.dragged = drag && (drag->id == p.id || p.mirrorOf == drag->id);
    tile.scale = model.canvasScale(p.id, g.rects).value_or(1);
    Rect r = own->second;
    // A mirror being split off starts from its master's rectangle, so its own step in the stack
    // does not shift it.
    if (drag && drag->splits && drag->id == p.id && dragged && dragged->mirrorOf)
      if (const auto master = g.rects.find(*dragged->mirrorOf); master != g.rects.end()) r = master->second;
    if (tile.dragged) {
      // Mirrors of the dragged display measure from its origin, not their own, so the set moves
      // with it. At scale 0.1, a drag from x 1920 to 2120 moves the tile 20 points.
      const Point from = (dragged ? dragged : &p)->frame.origin;
      r = r.offsetBy(tile.scale * (drag->origin.x - from.x), tile.scale * (drag->origin.y - from.y));
    }
    tile.rect = r;
    tile.selected = model.selection() == p.id;
    tile.z = tile.dragged ? 1 : tile.selected ? 0.5 : 0;
    g.tiles.push_back(std::move(tile));
  }
  // The sort must be stable: tiles of equal z keep the order made above, mirrors under masters.
  std::stable_sort(g.tiles.begin(), g.tiles.end(), [](const Tile& a, const Tile& b) { return a.z < b.z; });

  if (!drag) {
    for (const auto& set : sets)
      if (const auto r = g.rects.find(set.master.id); r != g.rects.end())
        g.badges.push_back({set.master.id, Point{r->second.maxX() - badgeInset, r->second.maxY()}});
    return g;
  }
  // The model does not place the dragged display, so there is no frame to measure an overlay from.
  if (!dragged) return g;
  const auto ghost = g.rects.find(drag->id);
  const bool isMirror = dragged->mirrors();
  const auto base = g.rects.find(drag->splits && isMirror ? *dragged->mirrorOf : drag->id);
  if (ghost == g.rects.end() || base == g.rects.end()) return g;
  Overlay o;
  o.display = drag->id;
  o.ghost = ghost->second;
  o.base = base->second;
  o.isMirror = isMirror;
  o.splits = drag->splits;
  const double scale = model.canvasScale(drag->id, g.rects).value_or(1);
  const Rect& frame = dragged->frame;
  o.moved = o.base.offsetBy(scale * (drag->origin.x - frame.origin.x), scale * (drag->origin.y - frame.origin.y));
  // Guides come in display coordinates and are laid out from the centre of the base rectangle.
  // With a frame centred at x 960, scale 0.1 and a base centred at 200, a guide at 1920 lands at
  // 296.
  const auto mapX = [&](double x) { return (x - frame.midX()) * scale + o.base.midX(); };
  const auto mapY = [&](double y) { return (y - frame.midY()) * scale + o.base.midY(); };
  for (double x : drag->guides.vertical) o.verticalX.push_back(mapX(x));
  for (double y : drag->guides.horizontal) o.horizontalY.push_back(mapY(y));
  if (const auto& a = drag->guides.anchor) o.anchor = Point{mapX(a->x), mapY(a->y)};
  o.splitLabelCentre = clampLabel(o.moved.center(), insets, map);
  g.overlay = std::move(o);
  return g;
}

// Walks from front to back. The pointer leads into `tiles`, so the geometry must outlive its use.
const DisplayMapGeometry::Tile* DisplayMapGeometry::tileAt(Point point) const {
  for (auto it = tiles.rbegin(); it != tiles.rend(); ++it)
    if (it->rect.contains(point)) return &*it;
  return nullptr;
}

const DisplayMapGeometry::Badge* DisplayMapGeometry::badgeAt(Point point, double diameter) const {
  for (const auto& badge : badges)
    if (std::hypot(point.x - badge.centre.x, point.y - badge.centre.y) <= diameter / 2) return &badge;
  return nullptr;
}

std::optional<DisplayID> DisplayMapGeometry::dropTarget(const std::vector<DisplayPlacement>& placements,
                                                         DisplayID source, Point point) const {
  for (const auto& q : placements) {
    if (q.id == source || q.mirrors()) continue;
    const auto r = rects.find(q.id);
    if (r != rects.end() && r->second.contains(point)) return q.id;
  }
  return std::nullopt;
}

// The upper bound is never let below the lower one. At width 260 with 14-point insets, lower is
// 144 and upper would be 116, so x becomes 144.
Point DisplayMapGeometry::clampLabel(Point centre, MapInsets insets, Size map) {
  const Point lower{insets.leading + labelMargin, insets.top};
  const Point upper{std::max(lower.x, map.width - insets.trailing - labelMargin),
                    std::max(lower.y, map.height - insets.bottom)};
  return Point{std::min(std::max(centre.x, lower.x), upper.x), std::min(std::max(centre.y, lower.y), upper.y)};
}

}  // namespace tarnivox
