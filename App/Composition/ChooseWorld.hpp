#pragma once
// The one place where the run chooses the world its facilities come from. There is one world
// today, the simulated desk; every other world is one more branch here.

#include "App/Composition/PlatformFacilities.hpp"
#include "App/Composition/SimulatedDeskFacilities.hpp"

namespace tarnivox {

PlatformFacilities chooseWorld(const SimulatedDeskWorld& desk, Clock& clock, SettingsStore& defaults);

}  // namespace tarnivox
