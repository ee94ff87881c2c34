/*
 * Describes how displays touch and re-places them when the arrangement changes. captured() finds a
 * touching neighbour through edge() and turns the current offset into the nearest alignment.
 * reflowed() goes the other way: from one display that stays put it places touching displays one
 * at a time, taking contacts from the old frames and sizes from the current ones, then lets
 * separate() clear overlaps. Both use alignedOffset(), so an alignment means the same when
 * captured and when applied.
 */
#include "Entities/Arrangement/LayoutAnchors.hpp"

#include <algorithm>
#include <cmath>

namespace tarnivox::LayoutAnchors {

namespace {

using Edge = LayoutAnchor::Edge;
using Alignment = LayoutAnchor::Alignment;

// Moving one rectangle clear of another can push it into a third, so one pass may not be enough;
// the limit ends the loop even when overlaps remain.
constexpr int kSeparationPasses = 8;

double spanX(const Rect& a, const Rect& b) { return std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX()); }
double spanY(const Rect& a, const Rect& b) { return std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY()); }

// Along the side's axis: x for top and bottom, y for left and right.
double startAlong(Edge edge, const Rect& r) { return LayoutAnchor::isHorizontal(edge) ? r.minX() : r.minY(); }
double lengthAlong(Edge edge, const Rect& r) { return LayoutAnchor::isHorizontal(edge) ? r.width() : r.height(); }
double lengthAlong(Edge edge, Size s) { return LayoutAnchor::isHorizontal(edge) ? s.width : s.height; }

// Negative when the display is longer than the side: a side of 1000 and a length of 1200 give 0,
// -100 and -200.
double alignedOffset(Alignment alignment, double span, double length) {
  switch (alignment) {
    case Alignment::start: return 0;
    case Alignment::center: return (span - length) * 0.5;
    case Alignment::end: return span - length;
  }
  return 0;
}

// Carries the old position along the parent's side over to the new lengths, so that touching
// the side at its start, lying within it and touching it at its end keep their meaning.
double mappedOffset(Edge edge, double newLength, double newSpan, const Rect& was, const Rect& parentWas) {
  const double S = lengthAlong(edge, parentWas);
  const double L = lengthAlong(edge, was);
  const double r = startAlong(edge, was) - startAlong(edge, parentWas);
  // One point of contact, or half the shorter length when that is less; the final clamp keeps it
  // so that the two still touch.
  const double minimumContact = std::min({newLength * 0.5, newSpan * 0.5, 1.0});
  double lo = 0, hi = 0, p0 = 0, p1 = 0;
  // lo to hi are the old offsets at which one side lies wholly within the other, p0 and p1 the new
  // offsets for those ends. Old lengths S = 1000 and L = 600 give 0 to 400; if the display grows
  // to 800 beside the same parent, p0 = 0 and p1 = 200, so r = 200, halfway, stays halfway at v =
  // 100.
  if (S >= L) {
    hi = S - L;
    p1 = newSpan - newLength;
  } else {
    lo = S - L;
    p0 = newSpan - newLength;
  }
  // Equal old lengths leave a single offset that is flush at both ends, so neither end is
  // preferred and the display is centred.
  if (lo == hi) p0 = p1 = (newSpan - newLength) * 0.5;
  double v = 0;
  // Hanging over the start: old offsets from -L to lo are stretched onto -newLength to p0. The
  // branch past hi does the same at the other end.
  if (r < lo) {
    v = lo + L > 0 ? (p0 + newLength) * ((r + L) / (lo + L)) - newLength : -newLength;
  } else if (r <= hi) {
    v = hi - lo > 0 ? p0 + (p1 - p0) * ((r - lo) / (hi - lo)) : p0;
  } else {
    v = S - hi > 0 ? p1 + (newSpan - p1) * ((r - hi) / (S - hi)) : p1;
  }
  return std::min(std::max(v, minimumContact - newLength), newSpan - minimumContact);
}

// r pushed out of s the shorter way (ties horizontally).
Rect movedAway(const Rect& r, const Rect& s) {
  // The direction follows r's centre, with equal centres going right or down. An r at x 90..190
  // and an s at 0..100 give dx = 10.
  const double dx = r.midX() >= s.midX() ? s.maxX() - r.minX() : s.minX() - r.maxX();
  const double dy = r.midY() >= s.midY() ? s.maxY() - r.minY() : s.minY() - r.maxY();
  return std::fabs(dy) >= std::fabs(dx) ? r.offsetBy(dx, 0) : r.offsetBy(0, dy);
}

}  // namespace

std::optional<Edge> edge(const Rect& a, const Rect& b) {
  if (spanY(a, b) >= 1) {
    if (std::fabs(a.minX() - b.maxX()) < 0.5) return Edge::right;
    if (std::fabs(a.maxX() - b.minX()) < 0.5) return Edge::left;
  }
  if (!(spanX(a, b) >= 1)) return std::nullopt;
  if (std::fabs(a.minY() - b.maxY()) < 0.5) return Edge::bottom;
  if (std::fabs(a.maxY() - b.minY()) < 0.5) return Edge::top;
  return std::nullopt;
}

Rect placedUnrounded(Size size, Edge side, const Rect& parent, std::optional<Alignment> alignment, const Rect& was,
                     const Rect& parentWas) {
  const double newLength = lengthAlong(side, size);
  const double newSpan = lengthAlong(side, parent);
  const double offset = alignment ? alignedOffset(*alignment, newSpan, newLength)
                                  : mappedOffset(side, newLength, newSpan, was, parentWas);
  const double along = startAlong(side, parent) + offset;
  switch (side) {
    case Edge::left: return Rect(parent.minX() - size.width, along, size.width, size.height);
    case Edge::right: return Rect(parent.maxX(), along, size.width, size.height);
    case Edge::top: return Rect(along, parent.minY() - size.height, size.width, size.height);
    case Edge::bottom: return Rect(along, parent.maxY(), size.width, size.height);
  }
  return Rect(along, along, size.width, size.height);
}

Rect placed(Size size, Edge side, const Rect& parent, std::optional<Alignment> alignment, const Rect& was,
            const Rect& parentWas) {
  Rect r = placedUnrounded(size, side, parent, alignment, was, parentWas);
  r.origin = {std::round(r.origin.x), std::round(r.origin.y)};
  return r;
}

void separate(std::vector<Rect>& rects, const std::vector<bool>& fixed) {
  const auto isFixed = [&fixed](std::size_t i) { return i < fixed.size() && fixed[i]; };
  for (int pass = 0; pass < kSeparationPasses; ++pass) {
    bool moved = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        if (!rects[i].intersects(rects[j])) continue;  // touching does not count
        // The later rectangle gives way first, so the order of the list is a ranking. Two fixed
        // rectangles keep their overlap.
        if (!isFixed(j)) {
          rects[j] = movedAway(rects[j], rects[i]);
          moved = true;
        } else if (!isFixed(i)) {
          rects[i] = movedAway(rects[i], rects[j]);
          moved = true;
        }
      }
    }
    if (!moved) return;
  }
}

std::optional<LayoutAnchor> captured(const std::string& key, const std::map<std::string, Rect>& frames,
                                     const std::optional<LayoutAnchor>& previous) {
  const auto self = frames.find(key);
  if (self == frames.end()) return std::nullopt;
  const Rect& a = self->second;

  struct Candidate {
    const std::string* key;
    Edge edge;
    double contact;
  };
  std::vector<Candidate> candidates;
  for (const auto& [otherKey, rect] : frames) {  // ascending key order
    if (otherKey == key) continue;
    if (const auto side = edge(a, rect))
      candidates.push_back({&otherKey, *side, LayoutAnchor::isHorizontal(*side) ? spanX(a, rect) : spanY(a, rect)});
  }
  if (candidates.empty()) return std::nullopt;

  const Candidate* chosen = nullptr;
  // The previous neighbour wins while it still touches, even over a longer contact, so the anchor
  // does not jump between displays.
  if (previous)
    for (const auto& c : candidates)
      if (*c.key == previous->neighbor) chosen = &c;
  if (!chosen) {
    chosen = &candidates.front();
    // Strictly longer, so that on equal contact the lowest key stays chosen.
    for (const auto& c : candidates)
      if (c.contact > chosen->contact) chosen = &c;
  }

  const Rect& n = frames.at(*chosen->key);
  const double offset = startAlong(chosen->edge, a) - startAlong(chosen->edge, n);
  const double span = lengthAlong(chosen->edge, n);
  const double size = lengthAlong(chosen->edge, a);
  std::vector<Alignment> choices;
  // Put first, the previous alignment wins ties; with equal lengths all three offsets are 0 and it
  // would otherwise turn into start.
  if (previous && previous->neighbor == *chosen->key && previous->edge == chosen->edge)
    choices.push_back(previous->alignment);
  choices.insert(choices.end(), std::begin(LayoutAnchor::allAlignments), std::end(LayoutAnchor::allAlignments));
  Alignment best = choices.front();
  double bestDistance = std::fabs(alignedOffset(best, span, size) - offset);
  for (const Alignment choice : choices) {
    const double distance = std::fabs(alignedOffset(choice, span, size) - offset);
    if (distance < bestDistance) {
      best = choice;
      bestDistance = distance;
    }
  }
  return LayoutAnchor{*chosen->key, chosen->edge, best};
}

std::optional<std::map<std::string, Point>> reflowed(const std::map<std::string, Rect>& before,
                                                     const std::map<std::string, Rect>& current,
                                                     const std::map<std::string, LayoutAnchor>& anchors,
                                                     const std::set<std::string>& pinned, bool resized) {
  if (before.size() != current.size()) return std::nullopt;
  // Both maps are sorted, so walking them in step compares the key sets. The before.at() calls
  // below rely on this.
  for (auto b = before.begin(), c = current.begin(); b != before.end(); ++b, ++c)
    if (b->first != c->first) return std::nullopt;

  if (resized) {
    bool changed = false;
    for (const auto& [key, rect] : current) {
      const Rect& old = before.at(key);
      if (old.width() != rect.width() || old.height() != rect.height()) changed = true;
    }
    if (!changed) return std::nullopt;
  }

  std::map<std::string, const LayoutAnchor*> active;
  // An anchor counts only when both its displays are present and its own display is not pinned;
  // with none left nothing moves.
  for (const auto& [key, anchor] : anchors)
    if (current.contains(key) && current.contains(anchor.neighbor) && !pinned.contains(key)) active[key] = &anchor;
  if (active.empty()) return std::nullopt;

  std::vector<std::string> order;  // ascending string order
  for (const auto& entry : current) order.push_back(entry.first);
  // The root keeps its current place and the rest is laid out around it: the display at exactly
  // (0, 0), else the first in key order.
  std::string root = order.front();
  for (const auto& key : order) {
    const Point o = current.at(key).origin;
    if (o.x == 0 && o.y == 0) {
      root = key;
      break;
    }
  }

  std::map<std::string, Rect> result{{root, current.at(root)}};
  std::vector<std::string> queue{root};

  const auto anchorOf = [&active](const std::string& key) -> const LayoutAnchor* {
    const auto it = active.find(key);
    return it == active.end() ? nullptr : it->second;
  };

  while (true) {
    struct Selection {
      std::string child, parent;
      Edge edge;
      std::optional<Alignment> alignment;
      bool related;
    };
    std::optional<Selection> selected;
    // Each round adds one display that touched a placed one in the old frames. A pair tied by an
    // anchor is taken as soon as it is found; the first merely touching pair is only a fallback.
    for (const auto& parent : queue) {
      for (const auto& child : order) {
        if (result.contains(child)) continue;
        const auto side = edge(before.at(child), before.at(parent));
        if (!side) continue;
        std::optional<Alignment> alignment;
        bool related = false;
        if (const auto* own = anchorOf(child); own && own->neighbor == parent) {
          alignment = own->alignment;
          related = true;
        } else if (const auto* theirs = anchorOf(parent); theirs && theirs->neighbor == child) {
          // An anchor held by the parent serves in reverse too: flush starts, shared centres and
          // flush ends mean the same from both sides.
          alignment = theirs->alignment;
          related = true;
        }
        if (!selected || (related && !selected->related)) selected = Selection{child, parent, *side, alignment, related};
        if (related) break;
      }
      if (selected && selected->related) break;
    }
    if (!selected) break;
    const std::string& k = selected->child;
    const std::string& p = selected->parent;
    // A pinned display keeps its current place yet joins the queue, so others can be placed
    // against it.
    result[k] = pinned.contains(k) ? current.at(k)
                                   : placed(current.at(k).size, selected->edge, result.at(p), selected->alignment,
                                            before.at(k), before.at(p));
    queue.push_back(k);
  }

  // Displays that no chain of contacts links to the root keep their current place. Coming last in
  // the queue, they give way to those placed before them unless pinned.
  for (const auto& key : order) {
    if (result.contains(key)) continue;
    result[key] = current.at(key);
    queue.push_back(key);
  }

  std::vector<Rect> rects;
  std::vector<bool> fixed;
  for (const auto& key : queue) {
    rects.push_back(result.at(key));
    fixed.push_back(key == root || pinned.contains(key));
  }
  separate(rects, fixed);

  std::map<std::string, Point> origins;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const Point now = current.at(queue[i]).origin;
    const Point to = rects[i].origin;
    if (std::fabs(to.x - now.x) >= 0.5 || std::fabs(to.y - now.y) >= 0.5) origins[queue[i]] = to;
  }
  if (origins.empty()) return std::nullopt;
  return origins;
}

}  // namespace tarnivox::LayoutAnchors
