#pragma once
#include <string_view>

namespace tarnivox {

// Who we are, the same in all three executables.
struct AppIdentity {
  // The application identifier: logger subsystem, settings-file format, socket folder.
  static constexpr std::string_view identifier = "io.tarnivox.Tarnivox";
  // The application's name: its data folder, its log file.
  static constexpr std::string_view name = "Tarnivox";
};

}  // namespace tarnivox
