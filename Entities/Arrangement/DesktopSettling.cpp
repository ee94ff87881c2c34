#include "Entities/Arrangement/DesktopSettling.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tarnivox::Arrangement {

namespace {

struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
  static Box of(const Rect& rect) { return {rect.minX(), rect.minY(), rect.maxX(), rect.maxY()}; }
  Box at(double x, double y) const { return {x, y, x + right - left, y + bottom - top}; }
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

double overlapX(const Box& a, const Box& b) { return std::min(a.right, b.right) - std::max(a.left, b.left); }
double overlapY(const Box& a, const Box& b) { return std::min(a.bottom, b.bottom) - std::max(a.top, b.top); }
bool overlaps(const Box& a, const Box& b) { return overlapX(a, b) > 0 && overlapY(a, b) > 0; }
// Sharing a stretch of edge; touching at a corner does not hold two displays together.
bool touches(const Box& a, const Box& b) {
  return (overlapX(a, b) == 0 && overlapY(a, b) > 0) || (overlapY(a, b) == 0 && overlapX(a, b) > 0);
}

bool fits(const Box& box, const std::vector<Box>& placed) {
  bool attached = false;
  for (const auto& other : placed) {
    if (overlaps(box, other)) return false;
    attached = attached || touches(box, other);
  }
  return attached;
}

// The closest origin to the box's own where it fits beside the placed boxes: along each side
// of each placed box, at the wanted offset or lined up with an edge of a placed box.
std::optional<Box> closestFit(const Box& wanted, const std::vector<Box>& placed) {
  const double w = wanted.width(), h = wanted.height();
  std::optional<Box> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  const auto consider = [&](double x, double y) {
    const Box box = wanted.at(x, y);
    const double distance = std::hypot(x - wanted.left, y - wanted.top);
    if (distance < bestDistance && fits(box, placed)) {
      best = box;
      bestDistance = distance;
    }
  };
  for (const auto& side : placed) {
    // Offsets along a side that keep a stretch of edge in common with it.
    const auto along = [&](double wantedOffset, double low, double high, bool vertical, auto place) {
      std::vector<double> offsets{wantedOffset};
      for (const auto& other : placed) {
        if (vertical) {
          offsets.insert(offsets.end(), {other.top, other.bottom, other.top - h, other.bottom - h});
        } else {
          offsets.insert(offsets.end(), {other.left, other.right, other.left - w, other.right - w});
        }
      }
      if (low > high) return;  // no stretch of this side can be shared
      for (const double offset : offsets) place(std::clamp(offset, low, high));
    };
    const double yLow = side.top - h + 1, yHigh = side.bottom - 1;
    const double xLow = side.left - w + 1, xHigh = side.right - 1;
    along(wanted.top, yLow, yHigh, true, [&](double y) { consider(side.right, y); });
    along(wanted.top, yLow, yHigh, true, [&](double y) { consider(side.left - w, y); });
    along(wanted.left, xLow, xHigh, false, [&](double x) { consider(x, side.bottom); });
    along(wanted.left, xLow, xHigh, false, [&](double x) { consider(x, side.top - h); });
  }
  return best;
}

}  // namespace

std::map<DisplayID, Point> settled(const std::vector<SettlingDisplay>& displays, DisplayID main) {
  std::map<DisplayID, Point> origins;
  if (displays.empty()) return origins;
  std::vector<const SettlingDisplay*> pending;
  for (const auto& display : displays) pending.push_back(&display);
  auto mainIt = std::find_if(pending.begin(), pending.end(), [&](const auto* display) { return display->id == main; });
  if (mainIt == pending.end()) mainIt = pending.begin();
  origins[(*mainIt)->id] = (*mainIt)->frame.origin;
  std::vector<Box> placed{Box::of((*mainIt)->frame)};
  pending.erase(mainIt);
  // Displays the configuration did not move keep their place first.
  std::stable_partition(pending.begin(), pending.end(), [](const auto* display) { return !display->moved; });

  while (!pending.empty()) {
    // A display that fits where it is stays there.
    const auto fitting = std::find_if(pending.begin(), pending.end(),
                                      [&](const auto* display) { return fits(Box::of(display->frame), placed); });
    if (fitting != pending.end()) {
      origins[(*fitting)->id] = (*fitting)->frame.origin;
      placed.push_back(Box::of((*fitting)->frame));
      pending.erase(fitting);
      continue;
    }
    // Otherwise the display with the shortest way to a place that fits goes there.
    std::size_t chosen = 0;
    std::optional<Box> target;
    double shortest = std::numeric_limits<double>::infinity();
    for (std::size_t index = 0; index < pending.size(); ++index) {
      const Box wanted = Box::of(pending[index]->frame);
      const auto fit = closestFit(wanted, placed);
      if (!fit) continue;
      const double distance = std::hypot(fit->left - wanted.left, fit->top - wanted.top);
      if (distance < shortest) {
        shortest = distance;
        chosen = index;
        target = fit;
      }
    }
    const auto* display = pending[chosen];
    if (!target) {
      // Nothing fits beside the others: put it right of them all, level with the main display.
      double right = placed.front().right;
      for (const auto& box : placed) right = std::max(right, box.right);
      target = Box::of(display->frame).at(right, placed.front().top);
    }
    origins[display->id] = {target->left, target->top};
    placed.push_back(*target);
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(chosen));
  }
  return origins;
}

}  // namespace tarnivox::Arrangement
