#pragma once
#include <cstddef>
#include <functional>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

// A press of one of the volume keys.
struct VolumeKeyPress {
  enum class Key { up, down, mute };

  Key key = Key::up;
  bool isFine = false;    // the press asks for a fine step
  bool isRepeat = false;  // an automatic repeat of a held key

  friend bool operator==(const VolumeKeyPress&, const VolumeKeyPress&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::VolumeKeyPress> {
  std::size_t operator()(const tarnivox::VolumeKeyPress& press) const noexcept {
    std::size_t seed = 0;
    tarnivox::hashCombineAll(seed, press.key, press.isFine, press.isRepeat);
    return seed;
  }
};
