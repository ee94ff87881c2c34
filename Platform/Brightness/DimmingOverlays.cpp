/*
 * Brings the overlay windows in line with a complete map of factors: windows of displays not in
 * the map go, and the rest are made or reused, given their opacity and moved to their screen.
 */
#include "Platform/Brightness/DimmingOverlays.hpp"

namespace tarnivox {

void DimmingOverlays::show(const std::map<DisplayID, float>& factors) {
  windows_.removeUnless([&](DisplayID display) { return factors.contains(display); });
  for (const auto& [display, factor] : factors) {
    const auto screen = server_.screen(display);
    if (!screen) {
      windows_.remove(display);
      continue;
    }
    auto& window = windows_.obtain(display, [&] { return makeWindow(); });
    // The factor is the light kept, the opacity the light taken away: a factor of 0.25 gives 0.75.
    window.setAlphaValue(1.0 - static_cast<double>(factor));
    window.setFrame(screen->frame, false);
    window.orderFrontRegardless();
  }
}

const ServerWindow* DimmingOverlays::window(DisplayID display) const { return windows_.find(display); }

std::unique_ptr<ServerWindow> DimmingOverlays::makeWindow() const {
  auto window = std::make_unique<ServerWindow>(server_);
  window->configure(windowLevel, collectionBehavior, false, true);
  return window;
}

}  // namespace tarnivox
