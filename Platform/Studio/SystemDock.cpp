/*
 * Answers where the Dock is and restarts it when it sits in the wrong place. The process comes
 * from DockProcess, its bar from the capture's window list, and the display test from the desk's
 * geometry. Nothing is cached between calls.
 */
#include "Platform/Studio/SystemDock.hpp"

#include <signal.h>

#include <cstdio>

#include "System/DisplayServer/DisplayServer.hpp"

namespace tarnivox {

namespace {

// A rectangle's standard text form: "(x, y, width, height)".
std::string describe(const Rect& rect) {
  const auto number = [](double value) {
    char text[40];
    // Whole numbers keep one decimal, so 12 reads "12.0"; others use six significant digits, so
    // 1234.5678 reads "1234.57". The 1e15 limit keeps the fixed form within the buffer.
    std::snprintf(text, sizeof text, value == std::floor(value) && std::abs(value) < 1e15 ? "%.1f" : "%g", value);
    return std::string(text);
  };
  return "(" + number(rect.minX()) + ", " + number(rect.minY()) + ", " + number(rect.width()) + ", " +
         number(rect.height()) + ")";
}

}  // namespace

DockEdge SystemDock::edge() const {
  const auto value = dock_.orientationPreference();
  // A missing, non-text or unknown preference counts as the bottom edge.
  if (!value || !value->is_string()) return DockEdge::bottom;
  return dockEdgeFromRawValue(value->get<std::string>()).value_or(DockEdge::bottom);
}

std::optional<Rect> SystemDock::barFrame(std::int32_t pid) const {
  for (const auto& entry : capture_.windowList(false))
    if (entry.ownerPID == pid && entry.layer == ScreenCapture::dockWindowLevel) return entry.bounds;
  return std::nullopt;
}

void SystemDock::moveToMainDisplay(bool orphanedOnly) {
  const auto pid = dock_.pid();
  if (!pid) return;
  const auto frame = barFrame(*pid);
  if (!frame) return;
  const Point centre = frame->center();
  const DisplayServer server(desk_);
  const bool onMain = server.bounds(server.mainDisplay()).contains(centre);
  // For a bar centred on a second display, the plain call restarts the Dock, while orphanedOnly
  // leaves it, since one display holds that point.
  const bool restart = orphanedOnly ? server.displayCountAt(centre) == 0 : !onMain;
  if (!restart) return;
  log_.notice("Dock sits at {}, off the main display; restarting it", describe(*frame));
  dock_.sendSignal(*pid, SIGTERM);
}

}  // namespace tarnivox
