#pragma once
// The platform's facilities on a real Linux machine: the display list, modes, arrangement,
// rotation and switching off from the X server's RandR (without an X server, the DRM connectors'
// list alone); gamma on its CRTCs (with the ramps of a crashed run put back first) and Night
// Shift's warmth; DDC/CI over the kernel's I2C devices of the DRM connectors, with their
// hot-plug; the panel's backlight through logind; sleep, lock, low power, heat, the light sensor
// and the lid from the session's services; the sound output from the sound server.
//
// The X server's parts (the display list, gamma, the frontmost window) are built here; every
// other facility by its builder in LinuxFacilityBuilders.hpp, which any Linux world shares.
//
// What Linux has no counterpart for answers through its interface's unsupported path (virtual
// displays, tablets as displays, signal format, reference modes, EDID overrides, HDR, screen
// capture and what stands on it; in a Wayland session the desktop portal's screen casts and global
// shortcuts where it offers them). On an X server the overlay windows and the HUD stand on its
// screens. The keyboard, the workspace, the power supplies, the desktop pictures and the colour
// profiles are still the simulated desk's.

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/Composition/PlatformFacilities.hpp"
#include "App/Composition/SimulatedDeskFacilities.hpp"
#include "Linux/KWin/KWinDisplays.hpp"
#include "Linux/Mutter/MutterDisplays.hpp"
#include "Linux/RandR/RandRDisplays.hpp"

namespace tarnivox {

class Clock;
class DeskState;
class DRMConnectorSnapshot;
class I2CDevices;

// Makes the I2C devices DDC/CI opens the connectors' adapters through, over the desk and the
// world's sysfs root. Unset: the kernel's (/dev/i2c-*); only the end-to-end tests' switch gives
// the desk's (EndToEndI2C.hpp).
using I2CDevicesFactory =
    std::function<std::shared_ptr<I2CDevices>(DeskState& desk, const std::filesystem::path& sysfsRoot, const Clock& clock)>;

struct LinuxWorld {
  // The desk behind what is not real yet (see above).
  SimulatedDeskWorld desk;
  // The X display's name ($DISPLAY).
  std::string display;
  std::filesystem::path sysfsRoot;
  std::filesystem::path runtimeFolder;
  // The system bus's address; empty for the real one.
  QString systemBus;
  // The I2C devices of the connectors' adapters; unset: the kernel's.
  I2CDevicesFactory i2cDevices;
  // The X server's displays. Without them the display list comes from the DRM connectors.
  std::optional<RandRDisplays> x11;
  // GNOME's compositor's displays in a GNOME Wayland session: the display list and its changes
  // come from them, and the X server (XWayland) only carries the windows.
  std::optional<MutterDisplays> mutter;
  // The connectors under `sysfsRoot` as the choice of the world read them, for every later
  // question about them; a fresh reading of that root when none is given.
  std::shared_ptr<DRMConnectorSnapshot> connectors;
  // KWin's outputs, in place of the X server's, on KDE's Wayland session.
  std::optional<KWinDisplays> kwin;
  // The Wayland display's name ($WAYLAND_DISPLAY), which tells one Wayland session from another.
  std::string waylandDisplay;
  // Whether screen capture goes through the compositor's wlroots screen copy.
  bool wlrScreenCopy = false;
};

PlatformFacilities makeLinuxFacilities(LinuxWorld world, Clock& clock, SettingsStore& defaults);

}  // namespace tarnivox
