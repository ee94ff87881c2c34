/*
 * Names a mode's encoding, orders modes by preference and picks the recommended one; the pick
 * relies on that order, in which the first match is also the deepest.
 */
#include "Entities/SignalFormat/DisplayColorMode.hpp"

#include <algorithm>

namespace tarnivox {

std::string DisplayColorMode::encodingName() const {
  switch (encoding) {
    case 0: return "RGB";
    case 1: return "YCbCr 4:4:4";
    case 2: return "YCbCr 4:2:2";
    case 3: return "YCbCr 4:2:0";
    default: return "Dolby Vision";
  }
}

std::vector<DisplayColorMode> DisplayColorMode::sorted(std::vector<DisplayColorMode> modes) {
  std::stable_sort(modes.begin(), modes.end(), [](const DisplayColorMode& a, const DisplayColorMode& b) {
    if (a.isHDR() != b.isHDR()) return !a.isHDR();
    if (a.encoding != b.encoding) return a.encoding < b.encoding;
    if (a.isFullRange() != b.isFullRange()) return a.isFullRange();
    return a.bitDepth > b.bitDepth;
  });
  return modes;
}

std::optional<DisplayColorMode> DisplayColorMode::recommended(const std::vector<DisplayColorMode>& modes) {
  // Given RGB full-range SDR modes of 8 and 10 bits, the 10-bit one comes first and is returned.
  for (const auto& mode : sorted(modes))
    if (mode.isRGB() && mode.isFullRange() && !mode.isHDR()) return mode;
  return std::nullopt;
}

}  // namespace tarnivox
