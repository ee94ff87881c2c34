#pragma once
// The builders of a Linux world's facilities that do not depend on its display server: DDC/CI
// over the kernel's I2C devices, the panel's backlight, the login session, extra brightness under
// the power conditions, the light sensor, the sound output and the connectors' hot-plug. Each
// fills its members of the world's facilities over what the world's display side gives
// (`DisplaySide`, LinuxDisplays.hpp) and gives back what the world has to keep. A world builds its
// display list and gamma tables first, calls these in the order they are listed, adds its own
// builders for the rest (the X server's are in LinuxFacilities.cpp), and hands the facilities to
// PlatformFacilities, which builds the services over them.

#include <functional>
#include <memory>

#include "App/Composition/LinuxDisplays.hpp"
#include "App/Composition/LinuxFacilities.hpp"
#include "App/Composition/PlatformFacilities.hpp"

namespace tarnivox {

class Clock;
class DRMConnectorSnapshot;
class DRMHotplugMonitor;
class LogindSession;
class NoEDIDOverrides;

// DDC/CI over the I2C devices of the connectors' adapters (the world's `i2cDevices`, else the
// kernel's), paired with the external displays `externals` lists, over the connectors' shared
// reading; a display whose device is missing or refused says why. Gives the bus.
std::shared_ptr<I2CDevBus> addI2CDDC(WorldFacilities& made, const LinuxWorld& world,
                                     I2CDevBus::DisplaySource externals,
                                     std::shared_ptr<DRMConnectorSnapshot> connectors, Clock& clock);

// The built-in panel's backlight through logind; `isBuiltIn` tells the panel, unset: the display
// list does.
void addBacklight(WorldFacilities& made, const LinuxWorld& world, std::function<bool(DisplayID)> isBuiltIn);

// The login session as logind reports it: sleep, wake, lock and other logins. Gives the session.
std::unique_ptr<LogindSession> addLogindSession(WorldFacilities& made, const LinuxWorld& world, Clock& clock);

// Extra brightness through the overlay windows, under the session's sleep and lock, the power
// profile and heat; the gamma ramps end at white, so only a gamma-dimmed display below full can
// be lifted.
void addExtraBrightness(WorldFacilities& made, const LinuxWorld& world, LogindSession& session, Clock& clock);

// The built-in light sensor (iio-sensor-proxy), covered while the lid is closed.
void addLightSensor(WorldFacilities& made, const LinuxWorld& world, LogindSession& session, Clock& clock);

// What the display side gives beyond the list: the main display and the displays under the
// pointer, the arrangement, rotation, display control and HDR, reference modes and the EDID's
// hardware facts. Gives the EDID overrides' stand-in, which the bundle points to.
std::unique_ptr<NoEDIDOverrides> addDisplaySide(WorldFacilities& made, DisplaySide& side);

// What is still the simulated desk's: the override files, the colour profiles, the notices, the
// desktop pictures, and which displays have no brightness (its tablets and virtual screens).
void addDeskStandIns(WorldFacilities& made, const SimulatedDeskWorld& desk);

// The sound output from PulseAudio's default sink, made when first followed.
void addSoundOutput(WorldFacilities& made);

// What no Linux world offers yet, with the reason in the user's words: screen capture (and the
// studio, filters and picture-in-picture over it), virtual displays, signal format, tablets.
void addUnavailableFacilities(WorldFacilities& made);

// Connectors plugged and unplugged: DDC/CI matches anew and the display list hears of it
// (`announceChange`). Where a display server lists the displays, the connectors' reading is
// marked stale and read again at the next question. Gives the monitor.
std::unique_ptr<DRMHotplugMonitor> followHotplug(WorldFacilities& made,
                                                 std::shared_ptr<DRMConnectorSnapshot> connectors,
                                                 std::function<void()> announceChange, bool displayServerLists);

}  // namespace tarnivox
