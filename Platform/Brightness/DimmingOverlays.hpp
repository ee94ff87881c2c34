#pragma once
// Dims displays that cannot be dimmed through their gamma table: one black, click-through window
// per display covers its screen, and its opacity gives the dimming. The gamma dimming service
// owns the only instance and hands it the complete set of overlays wanted each time.
// Main thread only.

#include <map>
#include <memory>

#include "Entities/Display/DisplayID.hpp"
#include "System/WindowServer/DisplayWindows.hpp"
#include "System/WindowServer/ServerWindow.hpp"

namespace tarnivox {

class DimmingOverlays {
 public:
  static constexpr std::int32_t windowLevel = 1000;
  static constexpr std::uint32_t collectionBehavior = 337;

  explicit DimmingOverlays(WindowServer& server) : server_(server) {}

  // `factors`: display → share of light to keep (0...1). Displays left out, or without a
  // screen, lose their overlay.
  void show(const std::map<DisplayID, float>& factors);

  // The overlay of a display, if it has one (tests).
  const ServerWindow* window(DisplayID display) const;

 private:
  std::unique_ptr<ServerWindow> makeWindow() const;

  WindowServer& server_;
  DisplayWindows<ServerWindow> windows_;
};

}  // namespace tarnivox
