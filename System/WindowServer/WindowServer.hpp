#pragma once
// The window server of the simulated desk: its screens, the pointer, whether the application is
// the active one, which window has the keyboard, the order of the application's windows, what a
// screen capture shows, and where a key press goes. Windows are real Qt top-level widgets
// (`ServerWindow`). Main thread only; one per desk, created after the desk and destroyed after
// every window.
//
// Tests drive it like a user: `movePointer`, `activateOtherApplication`, `pressKey`.

#include <Qt>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/Screens/ScreenList.hpp"
#include "System/WindowServer/ScreenSource.hpp"

namespace tarnivox {

class ServerWindow;

// Collection behaviour bits of a window.
namespace CollectionBehavior {
inline constexpr std::uint32_t canJoinAllSpaces = 1;
inline constexpr std::uint32_t stationary = 16;
inline constexpr std::uint32_t ignoresCycle = 64;
inline constexpr std::uint32_t fullScreenAuxiliary = 256;
}  // namespace CollectionBehavior

// Animation behaviours of a window.
namespace AnimationBehavior {
inline constexpr std::int32_t automatic = 0;
inline constexpr std::int32_t none = 2;
}  // namespace AnimationBehavior

// Whether the application has a Dock icon and a main menu (regular) or neither (accessory).
enum class ActivationPolicy { regular, accessory };

// Whether a screen capture may show a window.
enum class WindowSharing { none, readOnly };

// One key press as the system delivers it.
struct KeyPress {
  int key = 0;  // Qt::Key
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  std::string text;

  // A key equivalent: a key pressed with the command modifier (Control in Qt's terms).
  bool isKeyEquivalent() const { return modifiers.testFlag(Qt::ControlModifier); }
};

class WindowServer {
 public:
  // Where a key press ended up.
  enum class KeyRoute {
    keyDown,            // the key window's keyDown
    keyEquivalent,      // the key window handled it as a key equivalent
    menu,               // a key equivalent no window took: the application's menus
    otherApplication,   // the application is not active, or has no key window
  };

  explicit WindowServer(DeskState& desk);
  ~WindowServer();
  WindowServer(const WindowServer&) = delete;
  WindowServer& operator=(const WindowServer&) = delete;

  DeskState& desk() const { return desk_; }

  // The screen list, in the system's order, and the first screen showing a display: the desk's,
  // or the source's while one is set.
  std::vector<Screen> screens() const;
  std::optional<Screen> screen(DisplayID display) const;
  // Puts the screens of a real display server in place of the desk's (null: the desk's again).
  void setScreenSource(std::shared_ptr<const ScreenSource> source) { source_ = std::move(source); }
  bool hasScreenSource() const { return source_ != nullptr; }

  // Whether the screen blends windows' alpha channels and opacity (a compositing manager runs);
  // true unless the world says otherwise. Where it does not, a clear window is shaped instead.
  bool composites() const { return composites_; }
  void setComposites(bool composites) { composites_ = composites; }

  // The pointer in global points: the source's real one where it reads one, else the desk's,
  // which starts in the middle of the first screen.
  Point mouseLocation() const;
  // The user moves the pointer: every pointer monitor hears of the new location.
  void movePointer(Point location);
  // The application moves the pointer; monitors hear nothing.
  void warpPointer(Point location) { pointer_ = location; }
  // Watches the user's pointer movements until removed by the returned token.
  std::uint64_t addPointerMonitor(std::function<void(Point)> monitor);
  void removePointerMonitor(std::uint64_t token) { pointerMonitors_.erase(token); }
  std::size_t pointerMonitorCount() const { return pointerMonitors_.size(); }

  // Application activation. Another application taking over also takes the keyboard.
  bool isApplicationActive() const { return active_; }
  void activateApplication(bool ignoringOtherApps = true);
  void activateOtherApplication();
  // Runs each time the application becomes active.
  std::function<void()> onApplicationActivated;

  // The activation policy; none until the application sets one. Each change is journalled
  // ("activation policy accessory"); setting the one in force changes nothing.
  std::optional<ActivationPolicy> activationPolicy() const { return policy_; }
  void setActivationPolicy(ActivationPolicy policy);

  // The system asks the application to quit: the Dock's Quit item (no reason), or logging out,
  // restarting or shutting down (with a reason). Tests send it; `onQuitRequest` receives it.
  void requestQuit(bool withReason = false) {
    if (onQuitRequest) onQuitRequest(withReason);
  }
  std::function<void(bool withReason)> onQuitRequest;

  // The window that has the keyboard while the application is active, if any.
  ServerWindow* keyWindow() const;
  // The application's windows on screen, front to back (higher levels first, then the one
  // ordered front last).
  std::vector<ServerWindow*> orderedWindows() const;
  // Every window of the application, shown or not, in creation order.
  const std::vector<ServerWindow*>& windows() const { return windows_; }
  // The capture stand-in: the windows on screen that a capture of `area` shows, front to back;
  // windows excluded from capture are left out.
  std::vector<ServerWindow*> capturedWindows(const Rect& area) const;

  // Delivers a key press as the system does: a key equivalent first to the key window's
  // performKeyEquivalent, then to the menus; any other key to the key window as a Qt key event.
  KeyRoute pressKey(const KeyPress& press);

 private:
  friend class ServerWindow;
  void attach(ServerWindow* window);
  void detach(ServerWindow* window);
  void orderFront(ServerWindow* window);
  void orderOut(ServerWindow* window);
  void makeKey(ServerWindow* window);

  DeskState& desk_;
  ScreenList screens_;
  std::shared_ptr<const ScreenSource> source_;
  bool composites_ = true;
  Point pointer_;
  bool active_ = false;
  std::optional<ActivationPolicy> policy_;
  ServerWindow* keyWindow_ = nullptr;
  std::vector<ServerWindow*> windows_;
  std::uint64_t nextOrder_ = 1;
  std::uint32_t nextNumber_ = 0x10000;  // window numbers of the application's windows
  std::uint64_t nextMonitor_ = 1;
  std::map<std::uint64_t, std::function<void(Point)>> pointerMonitors_;
};

}  // namespace tarnivox
