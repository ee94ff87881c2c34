#pragma once
// The platform's facilities on a real Linux machine: the display list, modes, arrangement,
// rotation and switching off from the X server's RandR; gamma on its CRTCs (with the ramps of a
// crashed run put back first) and Night Shift's warmth; DDC/CI over the kernel's I2C devices of
// the DRM connectors, with their hot-plug; the panel's backlight through logind; sleep, lock,
// low power, heat, the light sensor and the lid from the session's services; the sound output
// from the sound server.
//
// What Linux has no counterpart for answers through its interface's unsupported path (virtual
// displays, tablets as displays, signal format, reference modes, EDID overrides, HDR, screen
// capture and what stands on it). On an X server the overlay windows and the HUD stand on its
// screens. The keyboard, the workspace, the power supplies, the desktop pictures and the colour
// profiles are still the simulated desk's.

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "App/Composition/PlatformFacilities.hpp"
#include "App/Composition/SimulatedDeskFacilities.hpp"
#include "Linux/RandR/RandRDisplays.hpp"

// Whether this build has the display list of the DRM connectors alone.
#if __has_include("Linux/DRM/DRMDisplayRepository.hpp")
#define TARNIVOX_DRM_DISPLAY_LIST true
#else
#define TARNIVOX_DRM_DISPLAY_LIST false
#endif

namespace tarnivox {

class DRMConnectorSnapshot;

struct LinuxWorld {
  // The desk behind what is not real yet (see above); with `deskI2C`, its monitors answer DDC/CI.
  SimulatedDeskWorld desk;
  // The X display's name ($DISPLAY).
  std::string display;
  std::filesystem::path sysfsRoot;
  std::filesystem::path runtimeFolder;
  // The system bus's address; empty for the real one.
  QString systemBus;
  // A test hook (TARNIVOX_TEST_I2C=desk): the I2C devices of the connectors are the desk's
  // monitors, attached by EDID.
  bool deskI2C = false;
  // With `deskI2C`: the file the frames written to the devices go to, one line each (tests).
  std::filesystem::path deskI2CWire;
  // The X server's displays. Without them the display list comes from the DRM connectors, where
  // this build can read it (`readsDRMDisplayList`).
  std::optional<RandRDisplays> x11;
  // The connectors under `sysfsRoot` as the choice of the world read them, for every later
  // question about them; a fresh reading of that root when none is given.
  std::shared_ptr<DRMConnectorSnapshot> connectors;

  static constexpr bool readsDRMDisplayList = TARNIVOX_DRM_DISPLAY_LIST;
};

PlatformFacilities makeLinuxFacilities(LinuxWorld world, Clock& clock, SettingsStore& defaults);

}  // namespace tarnivox
