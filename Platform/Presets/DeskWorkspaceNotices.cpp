/*
 * Subscribes to the desk's workspace for callers that know only the neutral WorkspaceNotices
 * types, translating names both ways through one table of pairs. A subscription has its name
 * turned into the desk's on the way in, and each notification is rebuilt in the neutral types
 * before the caller's observer sees it. The object keeps only a reference to the workspace, which
 * must outlive it.
 */
#include "Platform/Presets/DeskWorkspaceNotices.hpp"

namespace tarnivox {

namespace {

// Each notice beside its namesake on the desk.
constexpr std::pair<WorkspaceNotices::Notice, Workspace::Notice> notices[] = {
    {WorkspaceNotices::Notice::didLaunchApplication, Workspace::Notice::didLaunchApplication},
    {WorkspaceNotices::Notice::didActivateApplication, Workspace::Notice::didActivateApplication},
    {WorkspaceNotices::Notice::didDeactivateApplication, Workspace::Notice::didDeactivateApplication},
    {WorkspaceNotices::Notice::didTerminateApplication, Workspace::Notice::didTerminateApplication},
    {WorkspaceNotices::Notice::willSleep, Workspace::Notice::willSleep},
    {WorkspaceNotices::Notice::didWake, Workspace::Notice::didWake},
    {WorkspaceNotices::Notice::screensDidSleep, Workspace::Notice::screensDidSleep},
    {WorkspaceNotices::Notice::screensDidWake, Workspace::Notice::screensDidWake},
};

}  // namespace

WorkspaceNotices::Notice DeskWorkspaceNotices::noticeOf(Workspace::Notice name) {
  for (const auto& [own, desk] : notices)
    if (desk == name) return own;
  // A notice added to the desk's enum needs a row in the table, or it comes out here as didWake.
  return Notice::didWake;  // every desk notice is listed above
}

Workspace::Notice DeskWorkspaceNotices::deskNotice(Notice name) {
  for (const auto& [own, desk] : notices)
    if (own == name) return desk;
  return Workspace::Notice::didWake;  // every notice is listed above
}

WorkspaceNotices::Notification DeskWorkspaceNotices::notificationOf(const Workspace::Notification& notification) {
  // The application stays absent unless the desk's notification carries one.
  Notification converted{noticeOf(notification.name), std::nullopt};
  if (const auto& app = notification.application)
    converted.application = Application{app->processID, app->bundleIdentifier, app->name};
  return converted;
}

std::uint64_t DeskWorkspaceNotices::addObserver(Notice name, Observer observer) {
  // The callback owns the observer and captures nothing of this object.
  return workspace_.addObserver(deskNotice(name), [observer = std::move(observer)](
                                                      const Workspace::Notification& notification) {
    observer(notificationOf(notification));
  });
}

// Tokens are the workspace's own, so no mapping is kept here.
void DeskWorkspaceNotices::removeObserver(std::uint64_t token) { workspace_.removeObserver(token); }

}  // namespace tarnivox
