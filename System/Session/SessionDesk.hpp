#pragma once
// The desk's login session: whether its screen is locked and whether it is the active login
// (on the console). Desk file member "session" (docs/DESK.md).

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct SessionDesk {
  bool screenLocked = false;
  bool onConsole = true;  // false while another user's login is the active one

  // The "session" object; throws DecodingError for a member of the wrong type.
  static SessionDesk fromJson(const Json& value);

  friend bool operator==(const SessionDesk&, const SessionDesk&) = default;
};

}  // namespace tarnivox
