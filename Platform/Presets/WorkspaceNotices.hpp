#pragma once
// On Linux: the frontmost application's notices; X11Workspace (Linux/Workspace) posts them on an X session.
// The workspace notices the application-activation observer listens to: an application
// activated, deactivated or quit, the machine woke, the screens went to sleep or woke. The
// simulated desk's workspace posts them (DeskWorkspaceNotices), and so does the X session's
// window manager on a real machine (Linux/Workspace).
//
// An observer may be called on any thread; once removeObserver returns it is not called again.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarnivox {

class WorkspaceNotices {
 public:
  struct Application {
    std::int32_t processID = 0;
    // The identity the rules keep for it (on Linux the desktop entry's id, else the window's
    // class name); absent for a bare executable.
    std::optional<std::string> bundleIdentifier;
    std::string name;
    friend bool operator==(const Application&, const Application&) = default;
  };

  enum class Notice {
    didLaunchApplication,
    didActivateApplication,
    didDeactivateApplication,
    didTerminateApplication,
    willSleep,
    didWake,
    screensDidSleep,
    screensDidWake,
  };

  struct Notification {
    Notice name = Notice::didWake;
    std::optional<Application> application;  // for the application notices
  };
  using Observer = std::function<void(const Notification&)>;

  virtual ~WorkspaceNotices() = default;
  virtual std::uint64_t addObserver(Notice name, Observer observer) = 0;
  virtual void removeObserver(std::uint64_t token) = 0;
};

}  // namespace tarnivox
