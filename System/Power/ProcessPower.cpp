/*
 * Gives access to the power facts held in the desk. Getters fetch the current value through
 * read(), and setters go through changeSystemState(), each touching a single field.
 */
#include "System/Power/ProcessPower.hpp"

namespace tarnivox {

bool ProcessPower::isLowPowerModeEnabled() const {
  return desk_.read([](const Desk& desk) { return desk.power.lowPowerMode; });
}

std::int64_t ProcessPower::thermalState() const {
  return desk_.read([](const Desk& desk) { return desk.power.thermalState; });
}

bool ProcessPower::isAsleep() const {
  return desk_.read([](const Desk& desk) { return desk.power.asleep; });
}

bool ProcessPower::areScreensAsleep() const {
  return desk_.read([](const Desk& desk) { return desk.power.screensAsleep; });
}

void ProcessPower::setLowPowerMode(bool on) {
  desk_.changeSystemState([&](Desk& desk) { desk.power.lowPowerMode = on; });
}

// Stores the number as given; the range check belongs to PowerDesk::fromJson().
void ProcessPower::setThermalState(std::int64_t state) {
  desk_.changeSystemState([&](Desk& desk) { desk.power.thermalState = state; });
}

// Leaves the screens' flag alone; a caller wanting both asleep also calls setScreensAsleep().
void ProcessPower::setAsleep(bool asleep) {
  desk_.changeSystemState([&](Desk& desk) { desk.power.asleep = asleep; });
}

void ProcessPower::setScreensAsleep(bool asleep) {
  desk_.changeSystemState([&](Desk& desk) { desk.power.screensAsleep = asleep; });
}

}  // namespace tarnivox
