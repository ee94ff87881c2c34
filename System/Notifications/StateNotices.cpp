/*
 * Merges a reread desk description into the running desk and announces the differences between two
 * desk values. The two functions are independent: followDescribedStates() only writes to its first
 * argument, and postStateNotices() only compares and queues notifications.
 */
#include "System/Notifications/StateNotices.hpp"

#include "System/Notifications/NotificationNames.hpp"

namespace tarnivox {

namespace {

// Compares the two descriptions, not the running value. If both say low-power mode is off and it
// was turned on while running, it stays on.
template <class T>
void follow(T& next, const T& previousDescription, const T& description) {
  if (!(previousDescription == description)) next = description;
}

// Posts `rising` when a flag turns on and `falling` when it turns off.
void postFlag(NotificationCenter& notifications, NotificationCentre centre, bool before, bool after,
              std::string_view rising, std::string_view falling) {
  if (before != after) notifications.post(centre, std::string(after ? rising : falling));
}

}  // namespace

// Each state is taken over as a whole. When the description's thermal state goes from 0 to 1, all
// of `power` is replaced, so a low-power mode set while running falls back to the described value.
void followDescribedStates(Desk& next, const Desk& previousDescription, const Desk& description) {
  follow(next.coreBrightness.nightShift, previousDescription.coreBrightness.nightShift,
         description.coreBrightness.nightShift);
  follow(next.coreBrightness.trueTone, previousDescription.coreBrightness.trueTone, description.coreBrightness.trueTone);
  follow(next.grayscale, previousDescription.grayscale, description.grayscale);
  follow(next.colorSync, previousDescription.colorSync, description.colorSync);
  follow(next.power, previousDescription.power, description.power);
  follow(next.session, previousDescription.session, description.session);
}

void postStateNotices(NotificationCenter& notifications, const Desk& before, const Desk& after) {
  using enum NotificationCentre;
  namespace name = notification;
  if (before.power.lowPowerMode != after.power.lowPowerMode)
    notifications.post(process, std::string(name::powerStateChanged));
  if (before.power.thermalState != after.power.thermalState)
    notifications.post(process, std::string(name::thermalStateChanged));
  // Each flag is compared by itself: `asleep` going from false to true posts willSleep, going back
  // posts didWake, and no change posts nothing.
  postFlag(notifications, workspace, before.power.asleep, after.power.asleep, name::willSleep, name::didWake);
  postFlag(notifications, workspace, before.power.screensAsleep, after.power.screensAsleep, name::screensDidSleep,
           name::screensDidWake);
  postFlag(notifications, workspace, before.session.onConsole, after.session.onConsole, name::sessionDidBecomeActive,
           name::sessionDidResignActive);
  postFlag(notifications, distributed, before.session.screenLocked, after.session.screenLocked, name::screenIsLocked,
           name::screenIsUnlocked);
  // Only the device list counts here; other differences in `colorSync` post nothing.
  if (!(before.colorSync.devices == after.colorSync.devices))
    notifications.post(distributed, std::string(name::displayProfilesChanged));
}

}  // namespace tarnivox
