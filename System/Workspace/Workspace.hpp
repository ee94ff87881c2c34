#pragma once
// The workspace: the running applications, the active one, and the sleep of the machine and of
// its screens, with the notices its own notification centre posts. Notices are delivered on
// the desk's system thread, as the real ones arrive on a thread of the system's.
//
// It behaves as the platform does: switching applications posts the deactivation of the one
// left, then the activation of the new one; when the active application quits, only its
// termination is posted, and the application active before it becomes active again. Putting
// the machine to sleep sends the screens to sleep first; waking wakes the machine, then them.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class Workspace {
 public:
  struct Application {
    std::int32_t processID = 0;
    std::optional<std::string> bundleIdentifier;  // absent for a bare executable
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
    std::optional<Application> application;  // the user info's application, for the application notices
  };
  using Observer = std::function<void(const Notification&)>;

  explicit Workspace(DeskState& desk);
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The notification centre. An observer is called on the system thread; once removeObserver
  // returns it is not called again.
  std::uint64_t addObserver(Notice name, Observer observer);
  void removeObserver(std::uint64_t token);
  std::size_t observerCount() const;

  std::vector<Application> runningApplications() const;
  std::optional<Application> frontmostApplication() const;
  bool isAsleep() const;
  bool screensAsleep() const;
  // The desktop picture of the screen showing this display (the desk's "wallpaper" file);
  // none when the display has no screen or its screen no picture.
  std::optional<std::string> desktopImageFile(DisplayID screenDisplay) const;

  // What the user and the machine do.
  // Launches an application and makes it active; returns its process id.
  std::int32_t launch(std::optional<std::string> bundleIdentifier, std::string name);
  // False for a process that does not run. Activating the active application posts nothing.
  bool activate(std::int32_t processID);
  bool terminate(std::int32_t processID);
  void sleep();
  void wake();
  void sleepScreens();
  void wakeScreens();

 private:
  // Journals what happened and delivers its notices; with nothing locked.
  void post(std::string journalLine, std::vector<Notification> notifications);
  void deliver(const Notification& notification);
  // With mutex_ held.
  std::vector<Application>::iterator running(std::int32_t processID);
  std::vector<Notification> activation(std::size_t index);

  DeskState& desk_;
  mutable std::mutex mutex_;
  std::vector<Application> running_;            // most recently active last
  std::optional<std::int32_t> frontmost_;
  std::int32_t nextProcessID_ = 500;
  bool asleep_ = false;
  bool screensAsleep_ = false;

  mutable std::mutex observersMutex_;  // held while a notice is delivered
  std::map<std::uint64_t, std::pair<Notice, Observer>> observers_;
  std::uint64_t nextToken_ = 1;
};

}  // namespace tarnivox
