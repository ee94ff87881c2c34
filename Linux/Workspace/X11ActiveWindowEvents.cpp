/*
 * Builds the workspace notices with the environment's data folders and an observer over them, and
 * owns both. The notices are declared before the observer, so they exist when it is constructed
 * from them.
 */
#include "Linux/Workspace/X11ActiveWindowEvents.hpp"

namespace tarnivox {

std::unique_ptr<X11ActiveWindowEvents> X11ActiveWindowEvents::make(Clock& clock, const std::string& display,
                                                                  bool waylandSession) {
  return std::make_unique<X11ActiveWindowEvents>(
      clock, std::make_unique<X11ActiveWindowNotices>(clock, display, waylandSession,
                                                      DesktopEntries::dataFoldersFromEnvironment()));
}

X11ActiveWindowEvents::X11ActiveWindowEvents(Clock& clock, std::unique_ptr<X11ActiveWindowNotices> workspace)
    : workspace_(std::move(workspace)), observer_(*workspace_, clock) {}

}  // namespace tarnivox
