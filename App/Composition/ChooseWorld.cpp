#include "App/Composition/ChooseWorld.hpp"

namespace tarnivox {

PlatformFacilities chooseWorld(const SimulatedDeskWorld& desk, Clock& clock, SettingsStore& defaults) {
  return makeSimulatedDeskFacilities(desk, clock, defaults);
}

}  // namespace tarnivox
