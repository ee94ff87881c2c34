#pragma once
// The rules' workspace events on an X session, made in one call: the X session's workspace
// (X11Workspace) and the application-activation observer over it, which adds the minute clock.
// It is the automation event source the composition hands the presets model, and tells the rule
// editor whether the frontmost application can be known at all.

#include <memory>
#include <string>

#include "Linux/Workspace/X11Workspace.hpp"
#include "Platform/Presets/AppActivationObserver.hpp"

namespace tarnivox {

class X11WorkspaceEvents final : public AutomationEventSource {
 public:
  // Over the application's connection to the X server (as X11Workspace takes it); the desktop
  // entries from the environment's XDG data folders.
  static std::unique_ptr<X11WorkspaceEvents> make(Clock& clock, std::shared_ptr<XcbConnection> server,
                                                  bool waylandSession);

  X11WorkspaceEvents(Clock& clock, std::unique_ptr<X11Workspace> workspace);

  EventStream<AutomationEvent> events() override { return observer_.events(); }

  // False in a Wayland session: the rule editor's application menu shows it as unavailable.
  bool isSupported() const { return workspace_->isSupported(); }
  X11Workspace& workspace() { return *workspace_; }

 private:
  std::unique_ptr<X11Workspace> workspace_;  // goes after the observer, which stops observing it
  AppActivationObserver observer_;
};

}  // namespace tarnivox
