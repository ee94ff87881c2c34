/*
 * Turns the origins a transaction leaves behind into a layout anchored at the main display. It
 * shifts the online displays, has Arrangement::settled place the rest, aligns mirrors, and
 * compares with the starting origins to find what moved.
 */
#include "System/DisplayServer/DesktopLayout.hpp"

#include <algorithm>
#include <vector>

#include "Entities/Arrangement/DesktopSettling.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox::DesktopLayout {

void settle(Desk& desk, std::map<DisplayID, std::uint32_t>& notices) {
  if (desk.verbatimPlacement) return;
  std::vector<Desk::Display*> pending;
  // A display without a current mode has no size and takes no room.
  for (auto& display : desk.displays)
    if (desk.isOnline(display) && display.mirrorOf == 0 && !display.bounds().isEmpty()) pending.push_back(&display);
  if (pending.empty()) return;
  std::map<DisplayID, Point> before;
  for (const auto& display : desk.displays) before[display.id] = display.origin;

  auto mainIt = std::find_if(pending.begin(), pending.end(), [](const auto* display) { return display->main; });
  // With no display marked main, the first usable one serves as the anchor.
  if (mainIt == pending.end()) mainIt = pending.begin();
  Desk::Display* main = *mainIt;
  pending.erase(mainIt);
  // A copy, since the loop changes main->origin too. With main at (1920, 0), a display at (0, 0)
  // goes to (-1920, 0).
  const Point shift = main->origin;
  for (auto& display : desk.displays)
    if (desk.isOnline(display)) display.origin = {display.origin.x - shift.x, display.origin.y - shift.y};

  // Reads flags set by the transaction's own changes; the flags for settling are added only at the
  // end.
  const auto movedHere = [&](const Desk::Display* display) {
    const auto it = notices.find(display->id);
    return it != notices.end() && (it->second & ReconfigurationFlag::moved) != 0;
  };
  std::vector<Arrangement::SettlingDisplay> settling{{main->id, main->bounds(), false}};
  for (const auto* display : pending) settling.push_back({display->id, display->bounds(), movedHere(display)});
  const auto origins = Arrangement::settled(settling, main->id);
  for (auto* display : pending) display->origin = origins.at(display->id);

  // Runs after settling, when the masters have their final origins.
  for (auto& display : desk.displays)
    if (display.mirrorOf != 0 && desk.isOnline(display))
      if (const auto* master = desk.display(display.mirrorOf)) display.origin = master->origin;
  for (const auto& display : desk.displays)
    if (!(display.origin == before[display.id])) notices[display.id] |= ReconfigurationFlag::moved;
}

}  // namespace tarnivox::DesktopLayout
