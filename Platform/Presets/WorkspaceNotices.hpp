#pragma once
// On Linux: the frontmost application's notices; X11Workspace (Linux/Workspace) posts them on an X session.
// The workspace notices the application-activation observer listens to: an application
// activated, deactivated or quit, the machine woke, the screens went to sleep or woke. The
// simulated desk's workspace posts them (DeskWorkspaceNotices), and so does the X session's
// window manager on a real machine (Linux/Workspace).
//
// An observer may be called on any thread; once removeObserver returns it is not called again.

#include <cstdint>

#include "System/Workspace/Workspace.hpp"

namespace tarnivox {

class WorkspaceNotices {
 public:
  using Notice = Workspace::Notice;
  using Application = Workspace::Application;
  using Notification = Workspace::Notification;
  using Observer = Workspace::Observer;

  virtual ~WorkspaceNotices() = default;
  virtual std::uint64_t addObserver(Notice name, Observer observer) = 0;
  virtual void removeObserver(std::uint64_t token) = 0;
};

// The simulated desk's workspace, which delivers its notices on the desk's system thread.
class DeskWorkspaceNotices final : public WorkspaceNotices {
 public:
  explicit DeskWorkspaceNotices(Workspace& workspace) : workspace_(workspace) {}
  std::uint64_t addObserver(Notice name, Observer observer) override {
    return workspace_.addObserver(name, std::move(observer));
  }
  void removeObserver(std::uint64_t token) override { workspace_.removeObserver(token); }

 private:
  Workspace& workspace_;
};

}  // namespace tarnivox
