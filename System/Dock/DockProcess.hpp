#pragma once
// The system Dock of the simulated desk: its "orientation" preference, its process and its
// bar, and the signal sender through which the Dock is ended. Only the process registered as
// the desk's Dock is ever signalled (a test registers a child of its own); the system then
// starts the Dock again, and its bar comes up on the main display at the edge the preference
// names. Main thread only.

#include <cstdint>
#include <optional>

#include "Entities/Common/Json.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class DockProcess {
 public:
  explicit DockProcess(DeskState& desk) : desk_(desk) {}

  // The preference value, exactly as stored; none when absent.
  std::optional<Json> orientationPreference() const;
  // The running Dock's process id; none when it does not run.
  std::optional<std::int32_t> pid() const;
  // Sends `signal` to `pid`: 0, or -1 when `pid` is not the desk's Dock (nothing is sent). Every
  // request is journalled ("signal 15 to 4242", "signal 15 to 77 refused").
  int sendSignal(std::int32_t pid, int signal);

 private:
  DeskState& desk_;
};

}  // namespace tarnivox
