#pragma once
// The rules' workspace events in a GNOME session on Mutter: the screens' sleep and wake from
// Mutter's PowerSaveMode (MutterScreenSleep) and the minute clock, through the application-
// activation observer. The frontmost application is not known there (isSupported() false), as in
// any Wayland session.

#include <QDBusConnection>

#include <memory>

#include "Linux/Mutter/MutterScreenSleep.hpp"
#include "Platform/Presets/AppActivationObserver.hpp"

namespace tarnivox {

class MutterWorkspaceEvents final : public AutomationEventSource {
 public:
  MutterWorkspaceEvents(Clock& clock, QDBusConnection bus)
      : screens_(std::make_unique<MutterScreenSleep>(std::move(bus))), observer_(*screens_, clock) {}

  EventStream<AutomationEvent> events() override { return observer_.events(); }

  // The rule editor's application menu shows the frontmost application as unavailable.
  static constexpr bool isSupported() { return false; }
  MutterScreenSleep& screens() { return *screens_; }

 private:
  std::unique_ptr<MutterScreenSleep> screens_;  // goes after the observer, which stops observing it
  AppActivationObserver observer_;
};

}  // namespace tarnivox
