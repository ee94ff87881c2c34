#pragma once
// Gamma on an X server, made in one call at start: the connection, the tables the gamma dimming
// service writes through and the colour temperature (Night Shift's warmth) over them. Making it puts back first what an
// earlier run left changed (restoreLeftovers), before anything else reads or writes a ramp.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Linux/X11Gamma/X11GammaColorTemperature.hpp"
#include "Linux/X11Gamma/X11GammaTables.hpp"

namespace tarnivox {

struct X11Gamma {
  std::shared_ptr<X11GammaTables> tables;
  std::shared_ptr<X11GammaColorTemperature> colorTemperature;

  // Nothing, with one log line saying why, when no X server with RandR 1.3 answers at `display`.
  // `runtimeFolder` is the application's runtime folder (AppPaths::runtime).
  static std::optional<X11Gamma> make(const std::string& display, const std::filesystem::path& runtimeFolder,
                                      X11GammaTables::OutputOf outputOf);
  // The same over the application's connection to the X server.
  static std::optional<X11Gamma> make(std::shared_ptr<XcbConnection> server, const std::filesystem::path& runtimeFolder,
                                      X11GammaTables::OutputOf outputOf);
};

}  // namespace tarnivox
