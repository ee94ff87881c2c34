#pragma once
// Where the automation actions, queries and the Focus filter find what they depend on: the one
// command executor and the one Focus relay, registered by the composition root during start-up.
// An action that finds nothing registered fails as unavailable.

#include <functional>

namespace tarnivox {

class AppCommandExecutor;

// Hands each Focus filter value to the rules.
struct FocusRelay {
  std::function<void(bool)> onChange;
};

class AppDependencyManager {
 public:
  void add(AppCommandExecutor& executor) { executor_ = &executor; }
  void add(FocusRelay& relay) { relay_ = &relay; }
  AppCommandExecutor* executor() const { return executor_; }
  FocusRelay* focusRelay() const { return relay_; }

 private:
  AppCommandExecutor* executor_ = nullptr;
  FocusRelay* relay_ = nullptr;
};

}  // namespace tarnivox
