#pragma once
// The one window the on-screen HUD is drawn in: a clear, click-through panel of 640 × 90 points
// that never takes the keyboard or focus, at the top centre of the screen showing the display an
// event concerns (its own screen, else its mirror master's, else the main screen). On a screen
// with a camera notch its top edge is the screen's top edge, so the island grows out of the
// notch; elsewhere it hangs just below the menu bar. Before the HUD model presents an event the
// panel moves there and orders itself front; once the HUD is hidden and the island has
// collapsed it goes away, until the next event. The window is made with the first event.
//
// The window is a notification the window manager leaves alone: it neither manages, decorates
// nor lists it, and input passes through it (an empty input shape on X11). It lies inside the
// real screen it is shown on, however far the desk places it. Where no compositing manager
// blends its alpha channel it is opaque and shaped to the island and its caption instead of
// clear.

#include <cstdint>
#include <memory>
#include <optional>

#include "Screens/HUD/NotchHUDLayout.hpp"
#include "System/Screens/ScreenList.hpp"

namespace tarnivox {

class HUDModel;
class NotchHUDView;
class ServerWindow;
class SettingsStore;
class WindowServer;

class NotchHUDPanel {
 public:
  static constexpr std::int32_t windowLevel = 26;
  static constexpr std::uint32_t collectionBehavior = 337;
  static constexpr const char* title = "Tarnivox HUD";

  // Sets the model's `willPresent`, replacing any earlier one. `composited`: whether the screen
  // blends windows' alpha channels; a panel without is shaped.
  NotchHUDPanel(HUDModel& model, WindowServer& server, SettingsStore& defaults, bool composited = true);
  ~NotchHUDPanel();
  NotchHUDPanel(const NotchHUDPanel&) = delete;
  NotchHUDPanel& operator=(const NotchHUDPanel&) = delete;

  // The window and its view are made with the first event (or the first look at them): an
  // application that never shows the HUD makes neither.
  ServerWindow& window();
  NotchHUDView& view();
  // How often the panel's frame was set (only when it changed).
  int frameChanges() const { return frameChanges_; }

  // The notch band of a screen: present only with a safe-area top above 0 and both auxiliary
  // top areas; a band narrower than nothing counts as 0 wide.
  static std::optional<NotchMetrics> notch(const Screen& screen);
  // The panel's frame on a screen (y grows downwards).
  static Rect frame(const Screen& screen);

 private:
  std::optional<Screen> screenFor(DisplayID display) const;
  void place(const Screen& screen);
  void makeWindow();
  void makeView(std::optional<NotchMetrics> metrics);

  HUDModel& model_;
  WindowServer& server_;
  SettingsStore& defaults_;
  bool composited_;
  std::unique_ptr<ServerWindow> window_;
  NotchHUDView* view_ = nullptr;
  int frameChanges_ = 0;
  std::shared_ptr<NotchHUDPanel*> self_;
};

}  // namespace tarnivox
