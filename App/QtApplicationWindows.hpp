#pragma once
// The application's own top-level Qt windows and the desk's screens, as the command executor
// sees them. A window's identifier is its object name ("main" for the main window); its class is
// the "windowClass" property when set (the status item's panel is a "MenuBarExtraWindow"), else
// its Qt class name. While the status item is shown (`statusItemFrame` answers its frame) it is
// one more window, of the status-bar class, holding the item's button.

#include <functional>
#include <optional>

#include "Entities/Services/Command/ApplicationWindows.hpp"

namespace tarnivox {

class WindowServer;

class QtApplicationWindows : public ApplicationWindows {
 public:
  static constexpr const char* classProperty = "windowClass";
  // The status item's window and its button, which are no Qt widgets.
  static constexpr WindowRef statusItemWindow = 1;
  static constexpr ViewRef statusItemButton = 1;

  explicit QtApplicationWindows(const WindowServer& server) : server_(server) {}

  std::vector<Window> windows() const override;
  std::vector<Screen> screens() const override;
  void activate() override;
  void setFrame(WindowRef window, Rect frame) override;
  void orderFrontRegardless(WindowRef window) override;
  void performClick(ViewRef button) override;

  // The status item's frame while it is shown; set by the delegate that puts it up.
  std::function<std::optional<Rect>()> statusItemFrame;
  // Runs when the status item's button is clicked through performClick().
  std::function<void()> onStatusItemClick;

 private:
  const WindowServer& server_;
};

}  // namespace tarnivox
