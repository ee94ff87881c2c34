#pragma once
// Runs the automation actions and the Focus filter in the application. An action turns into one
// command for the executor registered with the dependency manager; its failure is the executor's,
// unchanged. The Focus filter hands its value to the registered relay.

#include <QCoroTask>

#include "App/Intents/AppDependencyManager.hpp"
#include "Entities/Intent/AppShortcuts.hpp"
#include "Entities/Intent/IntentAction.hpp"

namespace tarnivox {

struct AppIntents {
  // Throws AppCommandExecutor::Failure: `unavailable` while no executor is registered,
  // `displayNotFound` for an input identifier without a display.
  static QCoro::Task<void> perform(IntentAction action, const AppDependencyManager& dependencies);
  // Never fails; without a relay, or one without a callback, it does nothing.
  static void perform(const FocusRulesFilter& filter, const AppDependencyManager& dependencies);
  // The filter of the Focus that is on now. This desktop keeps no Focus filters: none is on.
  static FocusRulesFilter currentFocusFilter() { return FocusRulesFilter{false}; }
};

}  // namespace tarnivox
