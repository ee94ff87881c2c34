#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

// An iPad that can serve as a display.
struct SidecarDevice {
  std::string id;
  std::string name;  // "iPad" when the device reports none
  bool isConnected = false;

  friend bool operator==(const SidecarDevice&, const SidecarDevice&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::SidecarDevice> {
  std::size_t operator()(const tarnivox::SidecarDevice& device) const noexcept {
    std::size_t seed = 0;
    tarnivox::hashCombineAll(seed, device.id, device.name, device.isConnected);
    return seed;
  }
};
