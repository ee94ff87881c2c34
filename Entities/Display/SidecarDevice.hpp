#pragma once
#include <string>

namespace tarnivox {

// An iPad that can serve as a display.
struct SidecarDevice {
  std::string id;
  std::string name;  // "iPad" when the device reports none
  bool isConnected = false;

  friend bool operator==(const SidecarDevice&, const SidecarDevice&) = default;
};

}  // namespace tarnivox
