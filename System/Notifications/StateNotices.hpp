#pragma once
// How the desk's system states (colour features, colour profiles, power, login session) follow
// the desk file, and the notifications a change of them sends.

#include "System/Desk/Desk.hpp"
#include "System/Notifications/NotificationCenter.hpp"

namespace tarnivox {

// Takes into `next` each system state whose description changed between the previous and the
// new version of the desk file; the others keep what was done to them while running.
void followDescribedStates(Desk& next, const Desk& previousDescription, const Desk& description);

// Posts what the system announces of the changes from `before` to `after`: low-power mode and
// thermal state, sleep and wake of the system and of the screens, the login session becoming
// active or not, the screen locking or unlocking, and display profiles changing.
void postStateNotices(NotificationCenter& notifications, const Desk& before, const Desk& after);

}  // namespace tarnivox
