#pragma once
// The rules' workspace events on an X session, made in one call: the X session's workspace
// notices (X11ActiveWindowNotices) and the application-activation observer over them, which adds
// the minute clock. It is the automation event source the composition hands the presets model, and tells the rule
// editor whether the frontmost application can be known at all.

#include <memory>
#include <string>

#include "Linux/Workspace/X11ActiveWindowNotices.hpp"
#include "Platform/Presets/AppActivationObserver.hpp"

namespace tarnivox {

class X11ActiveWindowEvents final : public AutomationEventSource {
 public:
  // `display` as X11ActiveWindowNotices takes it; the desktop entries from the environment's XDG
  // data folders.
  static std::unique_ptr<X11ActiveWindowEvents> make(Clock& clock, const std::string& display, bool waylandSession);

  X11ActiveWindowEvents(Clock& clock, std::unique_ptr<X11ActiveWindowNotices> workspace);

  EventStream<AutomationEvent> events() override { return observer_.events(); }

  // False in a Wayland session: the rule editor's application menu shows it as unavailable.
  bool isSupported() const { return workspace_->isSupported(); }
  X11ActiveWindowNotices& workspace() { return *workspace_; }

 private:
  // Goes after the observer, which stops observing it.
  std::unique_ptr<X11ActiveWindowNotices> workspace_;
  AppActivationObserver observer_;
};

}  // namespace tarnivox
