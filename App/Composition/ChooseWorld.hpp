#pragma once
// The one place where the run chooses the world its facilities come from, once, at start:
//
// - the simulated desk when a desk was named ("--desk <file>", TARNIVOX_DESK) or "--desk builtin"
//   asked for the built-in one, and when no display can be reached (containers, CI);
// - the real Linux world on KWin's outputs when the Wayland session's compositor offers KDE's
//   output devices and their management (its windows still on XWayland where DISPLAY names it);
// - GNOME's Wayland session when the session is a Wayland one (WAYLAND_DISPLAY, or
//   XDG_SESSION_TYPE=wayland) and its session bus has GNOME's compositor's display configuration
//   (org.gnome.Mutter.DisplayConfig): the display list and every change to it go through the
//   compositor, and XWayland, where DISPLAY names it, only carries the windows;
// - the real Linux world when DISPLAY names an X server with RandR 1.5 or later (XWayland
//   included, where the configuration is only read), with the DDC/CI of the kernel's DRM
//   connectors and the panel's backlight where sysfs has them;
// - the real Linux world without a display server when the sysfs root has DRM connectors: the
//   display list is the connected connectors'.
// - In a Wayland session that is neither KDE's nor GNOME's whose compositor offers wlroots' screen
//   copy (sway and the like), the world its X server (XWayland) or connectors make, with screen
//   capture through the compositor.
//
// The choice is logged once: "Platform: Linux (X11, 2 outputs, 2 DRM connectors, backlight
// intel_backlight)", "Platform: Linux (GNOME Wayland, 3 monitors, 3 DRM connectors)" or "Platform: simulated desk (<reason>)", followed by "Using the built-in desk"
// when that is the desk chosen.

#include <QDBusConnection>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "App/Composition/LinuxFacilities.hpp"
#include "App/Composition/PlatformFacilities.hpp"
#include "App/Composition/SimulatedDeskFacilities.hpp"

namespace tarnivox {

// What the choice goes by.
struct WorldFacts {
  // Why the desk is used although displays may be reachable: "--desk builtin", "desk file …".
  std::optional<std::string> namedDesk;
  // The X server's part of the platform line ("X11, 2 outputs", "XWayland") when one with RandR
  // 1.5 answered at DISPLAY; else why not (empty when DISPLAY is unset).
  std::optional<std::string> x11;
  std::string x11Refused;
  // The DRM connectors under the sysfs root (class/drm/card*-*).
  std::size_t drmConnectors = 0;
  // KWin's part of the platform line ("KDE Wayland, 2 outputs") when the Wayland compositor
  // offers KDE's output management.
  std::optional<std::string> kwin;
  // The compositor's part of the platform line ("GNOME Wayland, 3 monitors") when the session is
  // a Wayland one and GNOME's compositor answered with its display state.
  std::optional<std::string> gnomeWayland;
  // Whether the Wayland session's compositor offers wlroots' screen copy.
  bool wlrScreenCopy = false;
};

struct WorldChoice {
  enum class Kind { simulatedDesk, x11, drm, kwin, gnomeWayland };
  Kind kind = Kind::simulatedDesk;
  // For the simulated desk: why it was chosen.
  std::string reason;
  // Whether screen capture goes through wlroots' screen copy (an X11 or DRM world under a wlroots
  // compositor).
  bool wlrCapture = false;
  friend bool operator==(const WorldChoice&, const WorldChoice&) = default;
};

// The choice the facts make (no system is asked).
WorldChoice decideWorld(const WorldFacts& facts);

// Where the choice looks, besides the simulated desk it falls back to.
struct WorldRequest {
  // What named the desk, when one was named (see WorldFacts::namedDesk).
  std::optional<std::string> namedDesk;
  // Whether the simulated desk, where it is chosen, is the built-in one (no desk file named).
  bool builtInDesk = true;
  // The X display ($DISPLAY) and whether the session is a Wayland one.
  std::string display;
  bool waylandSession = false;
  // The Wayland compositor's socket ($WAYLAND_DISPLAY).
  std::string waylandDisplay;
  // The session bus where GNOME's compositor answers, in a Wayland session: the process's own;
  // unset leaves it unasked.
  std::optional<QDBusConnection> sessionBus;
  std::filesystem::path sysfsRoot;
  // The application's runtime folder: the saved gamma ramps go there.
  std::filesystem::path runtimeFolder;
  // The system bus: DBUS_SYSTEM_BUS_ADDRESS when set, as libdbus reads it; empty for the real one.
  QString systemBus;
  // The I2C devices DDC/CI opens in the Linux world: the kernel's, unless the end-to-end tests'
  // switch (EndToEndI2C.hpp) gives the simulated desk's monitors.
  I2CDevicesFactory i2cDevices;

  // From the options, the environment and the application's paths.
  static WorldRequest current(bool builtInDesk, const QString& deskFile, const std::filesystem::path& runtimeFolder);
};

// Chooses, logs the platform line and builds the facilities of the chosen world.
PlatformFacilities chooseWorld(const WorldRequest& request, const SimulatedDeskWorld& desk, Clock& clock,
                               SettingsStore& defaults);
// The simulated desk alone (tests, and every run that named a desk).
PlatformFacilities chooseWorld(const SimulatedDeskWorld& desk, Clock& clock, SettingsStore& defaults);

}  // namespace tarnivox
