/*
 * Decodes the login session, where absent members mean an unlocked session that is active on the
 * console.
 */
#include "System/Session/SessionDesk.hpp"

namespace tarnivox {

SessionDesk SessionDesk::fromJson(const Json& value) {
  json::requireObject(value, "session");
  SessionDesk session;
  session.screenLocked = json::optional<bool>(value, "screenLocked").value_or(false);
  session.onConsole = json::optional<bool>(value, "onConsole").value_or(true);
  return session;
}

}  // namespace tarnivox
