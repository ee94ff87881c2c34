#pragma once
// The simulated desk's workspace as workspace notices, which it delivers on the desk's system
// thread.

#include "Platform/Presets/WorkspaceNotices.hpp"
#include "System/Workspace/Workspace.hpp"

namespace tarnivox {

class DeskWorkspaceNotices final : public WorkspaceNotices {
 public:
  explicit DeskWorkspaceNotices(Workspace& workspace) : workspace_(workspace) {}

  std::uint64_t addObserver(Notice name, Observer observer) override;
  void removeObserver(std::uint64_t token) override;

  // The desk's notices and applications in these terms.
  static Notice noticeOf(Workspace::Notice name);
  static Workspace::Notice deskNotice(Notice name);
  static Notification notificationOf(const Workspace::Notification& notification);

 private:
  Workspace& workspace_;
};

}  // namespace tarnivox
