#pragma once
// The login session of the simulated desk, as the window server keeps it: whether its screen
// is locked and whether it is the active login on the console. This state is the session's
// own; the lock notifications of the distributed centre, which any process may post, say
// nothing for sure. Changing it posts what the system posts: locking and unlocking in the
// distributed centre, the session becoming active or not in the workspace's.

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class LoginSession {
 public:
  explicit LoginSession(DeskState& desk) : desk_(desk) {}

  bool isScreenLocked() const;
  bool isOnConsole() const;

  // What the system does (the desk file, tests).
  void setScreenLocked(bool locked);
  void setOnConsole(bool onConsole);

 private:
  DeskState& desk_;
};

}  // namespace tarnivox
