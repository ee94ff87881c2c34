/*
 * Reads and writes one flag in the desk's keyboard state and keeps no copy of it; prompting only
 * journals and leaves the flag unchanged.
 */
#include "System/Keyboard/Accessibility.hpp"

namespace tarnivox::Accessibility {

bool isProcessTrusted(const DeskState& desk) {
  return desk.read([](const Desk& state) { return state.keyboard.accessibility; });
}

void setProcessTrusted(DeskState& desk, bool trusted) {
  desk.modify([&](Desk& state, auto&) { state.keyboard.accessibility = trusted; });
}

void promptForTrust(DeskState& desk) { desk.record("accessibility prompt"); }

}  // namespace tarnivox::Accessibility
