/*
 * Reads and writes the two login flags in the shared desk state. No copy is kept here, so several
 * LoginSession objects on one desk agree; setters go through changeSystemState rather than a plain
 * modify.
 */
#include "System/Session/LoginSession.hpp"

namespace tarnivox {

bool LoginSession::isScreenLocked() const {
  return desk_.read([](const Desk& desk) { return desk.session.screenLocked; });
}

bool LoginSession::isOnConsole() const {
  return desk_.read([](const Desk& desk) { return desk.session.onConsole; });
}

void LoginSession::setScreenLocked(bool locked) {
  desk_.changeSystemState([&](Desk& desk) { desk.session.screenLocked = locked; });
}

void LoginSession::setOnConsole(bool onConsole) {
  desk_.changeSystemState([&](Desk& desk) { desk.session.onConsole = onConsole; });
}

}  // namespace tarnivox
