/*
 * Keeps one black window per covered display and switches the display's gamma blackout along with
 * it. cover looks up the screen, then either moves the window it already has or makes, places and
 * shows a new one; uncover takes back both gamma and window. Key callbacks reach the service
 * through self_, which the destructor empties.
 */
#include "Platform/Blackout/BlackoutWindows.hpp"

#include <algorithm>

#include "System/DisplayServer/DisplayServer.hpp"

namespace tarnivox {

BlackoutWindows::BlackoutWindows(WindowServer& server, Clock& clock, GammaDimmingService* gamma)
    : server_(server), clock_(clock), gamma_(gamma), self_(std::make_shared<BlackoutWindows*>(this)) {}

BlackoutWindows::~BlackoutWindows() { *self_ = nullptr; }

std::optional<Screen> BlackoutWindows::screenOf(DisplayID display) const {
  if (auto screen = server_.screen(display)) return screen;
  const DisplayID master = DisplayServer(server_.desk()).mirrorsDisplay(display);
  if (master != 0) return server_.screen(master);
  return std::nullopt;
}

bool BlackoutWindows::coversEveryScreen() const {
  const auto screens = server_.screens();
  // Frames are compared, not display ids, so one window is enough for a mirror set. With no
  // screens at all the answer is true.
  return std::all_of(screens.begin(), screens.end(), [&](const Screen& screen) {
    return std::any_of(windows_.all().begin(), windows_.all().end(),
                       [&](const auto& entry) { return entry.second->frame() == screen.frame; });
  });
}

bool BlackoutWindows::cover(DisplayID display) {
  const auto screen = screenOf(display);
  if (!screen) {
    // A display whose screen has gone loses its blackout too, so false also means that no window
    // is left for it.
    uncover(display);
    return false;
  }
  if (auto* existing = windows_.find(display)) {
    // An existing window just follows its screen; keyboard, hint and gamma stay as they are.
    existing->setFrame(screen->frame, true);
    existing->orderFrontRegardless();
    return true;
  }
  auto& placed = windows_.obtain(display, [&] {
    return std::make_unique<BlackoutWindow>(server_, clock_, [weak = std::weak_ptr(self_), display] {
      const auto self = weak.lock();
      if (self && *self && (*self)->onExit) (*self)->onExit(display);
    });
  });
  placed.setFrame(screen->frame, true);
  placed.orderFrontRegardless();
  if (gamma_) gamma_->setBlackedOut(true, display);
  // The new window must already be in windows_ with its frame set, or coversEveryScreen would miss
  // it. On a desk with a single screen it takes the keyboard wherever the pointer is.
  if (coversEveryScreen() || screen->frame.contains(server_.mouseLocation())) {
    server_.activateApplication(true);
    placed.makeKeyAndOrderFront();
    placed.showHint();
  }
  return true;
}

void BlackoutWindows::uncover(DisplayID display) {
  if (gamma_) gamma_->setBlackedOut(false, display);
  windows_.remove(display);
}

const BlackoutWindow* BlackoutWindows::window(DisplayID display) const { return windows_.find(display); }

}  // namespace tarnivox
