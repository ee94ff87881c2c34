#pragma once
// One signal colour mode of a display link, as the system reports it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

struct DisplayColorMode {
  std::uint32_t bitDepth = 0;  // bits per colour component
  std::uint32_t range = 0;     // 1 = full range, anything else limited
  std::uint32_t eotf = 0;      // 0 = standard dynamic range, anything else HDR
  std::uint32_t encoding = 0;  // 0 RGB, 1 YCbCr 4:4:4, 2 4:2:2, 3 4:2:0, others Dolby Vision

  bool isRGB() const { return encoding == 0; }
  bool isFullRange() const { return range == 1; }
  bool isHDR() const { return eotf != 0; }
  std::string encodingName() const;

  // Preference order: SDR before HDR, then lower encoding, full before limited range,
  // deeper first; ties keep their input order.
  static std::vector<DisplayColorMode> sorted(std::vector<DisplayColorMode> modes);
  // The deepest RGB full-range SDR mode, or nothing.
  static std::optional<DisplayColorMode> recommended(const std::vector<DisplayColorMode>& modes);

  friend bool operator==(const DisplayColorMode&, const DisplayColorMode&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::DisplayColorMode> {
  std::size_t operator()(const tarnivox::DisplayColorMode& m) const noexcept {
    std::size_t seed = 0;
    tarnivox::hashCombineAll(seed, m.bitDepth, m.range, m.eotf, m.encoding);
    return seed;
  }
};
