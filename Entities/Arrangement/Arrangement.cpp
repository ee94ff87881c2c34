/*
 * Works out display positions as plain values: the functions keep no state between calls and
 * return new maps, points or sets. The longest path is canvasRects, which sets mirrors aside, lays
 * out the rest from their point frames or through physicalLayout, scales the result to the canvas
 * and then stacks the mirrors on their masters. In physical scale, mmPerPoint supplies the size of
 * displays that report none. Changing the main display ends in normalized, while snapped works
 * alone on the rectangles it is given.
 */
#include "Entities/Arrangement/Arrangement.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "Entities/Arrangement/LayoutAnchors.hpp"

namespace tarnivox::Arrangement {

namespace {

Rect centredOn(Point centre, Size size) {
  return Rect(centre.x - size.width * 0.5, centre.y - size.height * 0.5, size.width, size.height);
}

// Where `placement` goes against `parent`, whose physical rectangle is `parentRect`: the side
// found on the point frames, the position along it carried over to millimetres.
std::optional<Rect> attached(const DisplayPlacement& placement, Size size, const DisplayPlacement& parent,
                             const Rect& parentRect) {
  const auto side = LayoutAnchors::edge(placement.frame, parent.frame);
  // No side found means no result; physicalLayout then tries the display against the next parent
  // in its queue.
  if (!side) return std::nullopt;
  return LayoutAnchors::placedUnrounded(size, *side, parentRect, std::nullopt, placement.frame, parent.frame);
}

// Nearest of the candidates to `proposed` (earlier wins ties), used only within `threshold`.
double aligned(double proposed, const double (&candidates)[3], double threshold) {
  double best = candidates[0];
  for (const double c : candidates)
    if (std::fabs(c - proposed) < std::fabs(best - proposed)) best = c;
  // With candidates 100, 300 and 200 and a threshold of 10, a proposed 95 becomes 100, while 85 is
  // 15 away and stays 85.
  return std::fabs(best - proposed) <= threshold ? best : proposed;
}

}  // namespace

std::vector<MirrorSet> mirrorSets(const std::vector<DisplayPlacement>& placements) {
  std::vector<MirrorSet> sets;
  for (const auto& master : placements) {
    if (master.mirrors()) continue;
    std::vector<DisplayPlacement> mirrors;
    // Mirrors keep their input order within the set; one whose master is not listed is in no set.
    for (const auto& other : placements)
      if (other.mirrorOf == master.id && other.id != master.id) mirrors.push_back(other);
    if (!mirrors.empty()) sets.push_back(MirrorSet{master, std::move(mirrors)});
  }
  return sets;
}

bool isOutOfStack(const Rect& rect, const Rect& master) {
  const double area = rect.width() * rect.height();
  // Written as a negation so that a NaN area is refused along with an empty one.
  if (!(area > 0)) return false;
  const Rect overlap = rect.intersection(master);
  const double shared = overlap.isNull() ? 0 : overlap.width() * overlap.height();
  // A 200 × 100 mirror moved 100 sideways from a master of the same size still shares exactly half
  // and stays in the stack; at 101 it is out.
  return shared < area * 0.5;
}

std::map<DisplayID, Point> settingMain(DisplayID id, const std::vector<DisplayPlacement>& placements) {
  DisplayID target = id;
  const auto found =
      std::find_if(placements.begin(), placements.end(), [id](const DisplayPlacement& p) { return p.id == id; });
  // Mirrors get no entry in `origins`, so the target has to be the master; otherwise normalized
  // would not find it and would shift nothing.
  if (found != placements.end() && found->mirrorOf) target = *found->mirrorOf;
  std::map<DisplayID, Point> origins;
  for (const auto& placement : placements)
    if (!placement.mirrors()) origins.emplace(placement.id, placement.frame.origin);
  return normalized(std::move(origins), target);
}

std::map<DisplayID, Point> normalized(std::map<DisplayID, Point> origins, DisplayID main) {
  const auto found = origins.find(main);
  if (found == origins.end()) return origins;
  // A copy, because the loop also rewrites the main display's own entry; a reference would turn to
  // 0,0 partway and leave the later displays unshifted.
  const Point shift = found->second;
  for (auto& [id, origin] : origins) origin = {origin.x - shift.x, origin.y - shift.y};
  return origins;
}

std::map<DisplayID, Rect> canvasRects(const std::vector<DisplayPlacement>& placements, bool physicalScale, Size fitting,
                                      double padding, Size stack) {
  std::set<DisplayID> ids;
  for (const auto& p : placements) ids.insert(p.id);
  const auto mirrorsListed = [&ids](const DisplayPlacement& p) {
    // A mirror naming itself or an unlisted master does not count here, so it is laid out as a
    // display of its own instead of being dropped.
    return p.mirrorOf && *p.mirrorOf != p.id && ids.contains(*p.mirrorOf);
  };

  std::vector<DisplayPlacement> laidOut;
  for (const auto& p : placements)
    if (!mirrorsListed(p)) laidOut.push_back(p);

  std::map<DisplayID, Rect> layout;
  if (physicalScale) {
    // The mean is taken over all placements, mirrors included, though only `laidOut` is arranged.
    layout = physicalLayout(laidOut, mmPerPoint(placements));
  } else {
    for (const auto& p : laidOut) layout.emplace(p.id, p.frame);
  }
  if (layout.empty()) return {};

  Rect bounds = Rect::null();
  for (const auto& [id, rect] : layout) bounds = bounds.unionWith(rect);
  // Either extent being zero would make the scale below a division by zero.
  if (!(bounds.width() > 0) || !(bounds.height() > 0)) return {};

  // The tighter direction decides. A 3840 × 1080 desk on a 400 × 300 canvas with padding 20 gives
  // min(360 / 3840, 260 / 1080) = 0.09375, so it is 360 wide and starts at x = 20.
  double scale = std::min((fitting.width - 2 * padding) / bounds.width(), (fitting.height - 2 * padding) / bounds.height());
  // Padding that takes up more than the canvas makes the scale negative, which would flip the
  // drawing; at 0 the rectangles shrink to the centre.
  if (!(scale >= 0)) scale = 0;
  const double ox = (fitting.width - scale * bounds.width()) * 0.5;
  const double oy = (fitting.height - scale * bounds.height()) * 0.5;

  std::map<DisplayID, Rect> canvas;
  for (const auto& [id, r] : layout)
    canvas.emplace(id, Rect((r.minX() - bounds.minX()) * scale + ox, (r.minY() - bounds.minY()) * scale + oy,
                            r.width() * scale, r.height() * scale));

  std::map<DisplayID, int> stacked;
  for (const auto& p : placements) {
    if (!mirrorsListed(p)) continue;
    const auto master = canvas.find(*p.mirrorOf);
    if (master == canvas.end()) continue;
    // The count starts at 1, so with a stack of 6 × 6 the first mirror is offset by 6 and the
    // second by 12, and none covers its master exactly.
    const int k = ++stacked[*p.mirrorOf];
    canvas[p.id] = master->second.offsetBy(stack.width * k, stack.height * k);
  }
  return canvas;
}

double mmPerPoint(const std::vector<DisplayPlacement>& placements) {
  double sum = 0;
  int count = 0;
  for (const auto& p : placements) {
    if (!p.physicalSizeMM) continue;
    const double value = p.physicalSizeMM->width / p.frame.width();
    // A frame of zero width gives infinity or NaN here, and one such value would spoil the whole
    // mean.
    if (!std::isfinite(value) || !(value > 0)) continue;
    sum += value;
    ++count;
  }
  return count == 0 ? fallbackMMPerPoint : sum / count;
}

std::map<DisplayID, Rect> physicalLayout(const std::vector<DisplayPlacement>& placements, double mm) {
  if (placements.empty()) return {};
  const std::size_t n = placements.size();
  std::vector<Size> sizes;
  for (const auto& p : placements)
    sizes.push_back(p.physicalSizeMM.value_or(Size{p.frame.width() * mm, p.frame.height() * mm}));
  const auto centreOfFrame = [mm](const DisplayPlacement& p) { return Point{p.frame.midX() * mm, p.frame.midY() * mm}; };

  std::vector<std::optional<Rect>> rects(n);
  std::vector<std::size_t> queue;
  const auto mainIt =
      std::find_if(placements.begin(), placements.end(), [](const DisplayPlacement& p) { return p.isMain; });
  const std::size_t root = mainIt == placements.end() ? 0 : static_cast<std::size_t>(mainIt - placements.begin());
  rects[root] = centredOn(centreOfFrame(placements[root]), sizes[root]);
  queue.push_back(root);

  // Walks outward from the root, breadth first: each display is placed against the first queued
  // one it attaches to. The queue grows inside the loop, hence the index and the size read anew
  // each time.
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const std::size_t parent = queue[q];
    for (std::size_t i = 0; i < n; ++i) {
      if (rects[i]) continue;
      if (const auto rect = attached(placements[i], sizes[i], placements[parent], *rects[parent])) {
        rects[i] = *rect;
        queue.push_back(i);
      }
    }
  }
  // Displays the walk did not reach keep their scaled frame centre. Joining the queue here puts
  // every index in it exactly once, which the unchecked reads of `rects` below rely on.
  for (std::size_t i = 0; i < n; ++i) {
    if (rects[i]) continue;
    rects[i] = centredOn(centreOfFrame(placements[i]), sizes[i]);
    queue.push_back(i);
  }

  std::vector<Rect> ordered;
  for (const std::size_t i : queue) ordered.push_back(*rects[i]);
  LayoutAnchors::separate(ordered, {});

  std::map<DisplayID, Rect> layout;
  // `ordered` was filled in queue order, so position q means the same display in both lists.
  for (std::size_t q = 0; q < queue.size(); ++q) layout.emplace(placements[queue[q]].id, ordered[q]);
  return layout;
}

Point snapped(Point origin, Size size, DisplayID /*moving*/, const std::vector<Rect>& others, double threshold) {
  if (others.empty()) return origin;
  const double w = size.width;
  const double h = size.height;

  std::vector<Point> candidates;
  for (const Rect& r : others) {
    // The candidates are origins of the dragged display, hence the subtracted height: beside a
    // display spanning 0 to 1080, a height of 800 gives 0 for the tops, 280 for the bottoms and
    // 140 for the centres.
    const double ay = aligned(origin.y, {r.minY(), r.maxY() - h, (r.minY() + r.maxY() - h) * 0.5}, threshold);
    const double ax = aligned(origin.x, {r.minX(), r.maxX() - w, (r.minX() + r.maxX() - w) * 0.5}, threshold);
    // Keep at least one point of shared span with r.
    const double cy = std::min(std::max(ay, r.minY() - h + 1), r.maxY() - 1);
    const double cx = std::min(std::max(ax, r.minX() - w + 1), r.maxX() - 1);
    candidates.push_back({r.maxX(), cy});
    candidates.push_back({r.minX() - w, cy});
    candidates.push_back({cx, r.maxY()});
    candidates.push_back({cx, r.minY() - h});
  }

  std::optional<Point> best;
  double bestDistance = 0;
  for (Point c : candidates) {
    // Rounded before the overlap test, so that the point tested is the very one returned.
    c = {std::round(c.x), std::round(c.y)};
    const Rect proposed(c, size);
    if (std::any_of(others.begin(), others.end(), [&](const Rect& o) { return proposed.intersects(o); }))
      continue;
    const double distance = std::hypot(c.x - origin.x, c.y - origin.y);
    if (!best || distance < bestDistance) {
      best = c;
      bestDistance = distance;
    }
  }
  if (best) return *best;

  // Reached when every candidate overlaps something. Right of the furthest right edge nothing can
  // be in the way, however far that is from the drag.
  const Rect* rightmost = &others.front();
  for (const Rect& r : others)
    if (r.maxX() > rightmost->maxX()) rightmost = &r;
  return {rightmost->maxX(), rightmost->minY()};
}

}  // namespace tarnivox::Arrangement
