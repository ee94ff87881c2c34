/*
 * Reduces an application's windows to a set of identifiers and one bounding rectangle, then
 * compares two such snapshots to decide what the picture must do.
 */
#include "Entities/PictureInPicture/AppWindowsGroup.hpp"

#include <cmath>

namespace tarnivox {

namespace {
// The smallest rectangle with whole-number origin and size that holds `rect`.
Rect integral(const Rect& rect) {
  const double x = std::floor(rect.minX());
  const double y = std::floor(rect.minY());
  return Rect(x, y, std::ceil(rect.maxX()) - x, std::ceil(rect.maxY()) - y);
}
}  // namespace

std::optional<AppWindowsGroup::Snapshot> AppWindowsGroup::snapshot(const std::vector<Window>& windows,
                                                                   const Rect& display) {
  Snapshot result;
  Rect members = Rect::null();
  for (const auto& window : windows) {
    // The centre decides membership, so a window straddling two displays counts on the one holding
    // its centre.
    if (!display.contains(window.frame.center())) continue;
    result.windows.insert(window.id);
    members = members.unionWith(window.frame);
  }
  const Rect shown = members.intersection(display);
  if (shown.isEmpty()) return std::nullopt;
  // Shifted to the display's origin first, then rounded outwards: a span from 10.4 to 20.2 becomes
  // x 10, width 11.
  result.rect = integral(shown.offsetBy(-display.minX(), -display.minY()));
  return result;
}

AppWindowsGroup::Change AppWindowsGroup::change(const Snapshot& from, const std::optional<Snapshot>& to) {
  if (!to) return Change::close();
  const bool members = from.windows != to->windows;
  const bool rect = !(from.rect == to->rect);
  if (!members && !rect) return Change::none();
  return Change::update(members, rect);
}

}  // namespace tarnivox
