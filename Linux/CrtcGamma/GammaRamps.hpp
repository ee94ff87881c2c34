#pragma once
// One CRTC's gamma ramps as the X server keeps them: red, green and blue, 16 bits an entry,
// all three as long as the CRTC's gamma size.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Entities/ColorAdjust/ChannelTables.hpp"

namespace tarnivox {

struct GammaRamps {
  std::vector<std::uint16_t> red;
  std::vector<std::uint16_t> green;
  std::vector<std::uint16_t> blue;

  std::size_t size() const { return red.size(); }
  // All three channels of the same length, at least two entries.
  bool isWellFormed() const { return red.size() >= 2 && green.size() == red.size() && blue.size() == red.size(); }

  // Tables fitted to `size` entries per channel: each channel read at i/(size−1) of its length,
  // linearly between its neighbouring entries (values limited to 0...1, NaN as 0), times its
  // `scale` (the warmth; 1 leaves it), then rounded to 16 bits. A channel without entries reads
  // as the identity, one of a single entry as that value.
  static GammaRamps fitted(const ChannelTables& tables, std::size_t size,
                           ChannelTables::Components scale = {1, 1, 1});
  // The ramps as tables of 0...1.
  ChannelTables tables() const;

  friend bool operator==(const GammaRamps&, const GammaRamps&) = default;
};

}  // namespace tarnivox
