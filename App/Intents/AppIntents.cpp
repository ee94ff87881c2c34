/*
 * Turns a decoded automation action into one command awaited on the registered executor, and
 * passes a Focus filter's value to the relay.
 */
#include "App/Intents/AppIntents.hpp"

#include "App/Intents/AppCommandExecutor.hpp"
#include "App/Intents/IntentQueries.hpp"

namespace tarnivox {

QCoro::Task<void> AppIntents::perform(IntentAction action, const AppDependencyManager& dependencies) {
  auto* executor = dependencies.executor();
  if (!executor) throw AppCommandExecutor::Failure::unavailable();
  // The input named as the query lists it, so that a failure names its display.
  if (auto* input = std::get_if<IntentAction::SwitchInput>(&action.value())) {
    // When the query finds no match, the input stays as the request gave it and goes on to
    // command().
    const auto found = InputQuery{*executor}.entities({input->input.id});
    if (!found.empty()) input->input = found.front();
  }
  // Holds the command beyond the try block; past it the value is set, because the handler below
  // throws.
  std::optional<AppCommand> command;
  try {
    command = action.command();
  } catch (const IntentAction::MissingDisplay& missing) {
    throw AppCommandExecutor::Failure::displayNotFound(missing.displayName);
  }
  co_await executor->run(std::move(*command));
}

void AppIntents::perform(const FocusRulesFilter& filter, const AppDependencyManager& dependencies) {
  auto* relay = dependencies.focusRelay();
  if (relay && relay->onChange) relay->onChange(filter.runsRules);
}

}  // namespace tarnivox
