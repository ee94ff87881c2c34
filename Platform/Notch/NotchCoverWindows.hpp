#pragma once
// On Linux: no X11 screen reports a notch, so it shows no band there; the simulated desk's panel has one.
// Paints the strip above the safe area of notched screens black: one band window per display,
// as wide as the screen and as tall as its top safe-area inset, at window level 23 and
// click-through. A display gets no band without a screen, without a notch, or when the visible
// frame reaches the top (nothing takes the strip). Main thread only.

#include <memory>

#include "Entities/Services/Notch/NotchCoverService.hpp"
#include "System/WindowServer/DisplayWindows.hpp"
#include "System/WindowServer/ServerWindow.hpp"

namespace tarnivox {

class NotchCoverWindows : public NotchCoverService {
 public:
  static constexpr std::int32_t windowLevel = 23;
  static constexpr std::uint32_t collectionBehavior = 81;

  explicit NotchCoverWindows(WindowServer& server) : server_(server) {}

  void cover(const std::set<DisplayID>& displays) override;

  // The band of a display (tests).
  const ServerWindow* window(DisplayID display) const;
  // The band rectangle of a screen, in global points.
  static Rect bandRect(const Screen& screen);

 private:
  std::unique_ptr<ServerWindow> makeWindow() const;

  WindowServer& server_;
  DisplayWindows<ServerWindow> windows_;
};

}  // namespace tarnivox
