#pragma once
// The application's own windows and the system's screens, as far as commands need them to bring
// a window forward, move it off a display and find the status item's button.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class ApplicationWindows {
 public:
  using WindowRef = std::uint64_t;
  using ViewRef = std::uint64_t;

  struct Screen {
    std::optional<DisplayID> display;  // absent when the screen reports no display number
    Rect frame;
    Rect visibleFrame;  // without the menu bar and the Dock
  };
  struct View {
    ViewRef ref = 0;
    bool isStatusBarButton = false;
    std::vector<View> subviews;  // in order
  };
  struct Window {
    WindowRef ref = 0;
    std::optional<std::string> identifier;
    std::string className;
    bool isVisible = false;
    Rect frame;
    std::optional<Screen> screen;  // the screen that holds most of it; none when off every screen
    std::optional<View> contentView;
  };

  // The class of the system's status-item windows, and a part of the menu-bar window's class.
  static constexpr std::string_view statusBarWindowClass = "NSStatusBarWindow";
  static constexpr std::string_view menuBarExtraWindowClass = "MenuBarExtraWindow";

  virtual ~ApplicationWindows() = default;

  // The application's windows in window-list order.
  virtual std::vector<Window> windows() const = 0;
  // The system's screens; the first is the one with the menu bar.
  virtual std::vector<Screen> screens() const = 0;
  virtual void activate() = 0;
  // Moves and resizes the window, then redraws it.
  virtual void setFrame(WindowRef window, Rect frame) = 0;
  // In front of every window, whether or not the application is active.
  virtual void orderFrontRegardless(WindowRef window) = 0;
  virtual void performClick(ViewRef button) = 0;
};

}  // namespace tarnivox
