/*
 * Builds a workspace over the given server connection and an observer over that workspace, and
 * owns both. The workspace is declared first, so it is ready when the observer is constructed from
 * it.
 */
#include "Linux/Workspace/X11WorkspaceEvents.hpp"

namespace tarnivox {

std::unique_ptr<X11WorkspaceEvents> X11WorkspaceEvents::make(Clock& clock, std::shared_ptr<XcbConnection> server,
                                                             bool waylandSession) {
  return std::make_unique<X11WorkspaceEvents>(
      clock, std::make_unique<X11Workspace>(clock, std::move(server), waylandSession,
                                            DesktopEntries::dataFoldersFromEnvironment()));
}

X11WorkspaceEvents::X11WorkspaceEvents(Clock& clock, std::unique_ptr<X11Workspace> workspace)
    : workspace_(std::move(workspace)), observer_(*workspace_, clock) {}

}  // namespace tarnivox
