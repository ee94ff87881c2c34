#pragma once
// One display's render pass: the filter, whose geometry and sharpening apply per frame, and
// the colour cube that carries all of its colour treatment.

#include <cstdint>
#include <optional>
#include <vector>

#include "Entities/VideoFilter/LUT3D.hpp"
#include "Entities/VideoFilter/VideoFilter.hpp"

namespace tarnivox {

struct VideoFilterPass {
  static constexpr int baseCubeSize = 33;
  static constexpr int maxCubeSize = 64;

  VideoFilter filter;
  std::optional<std::vector<std::uint8_t>> cube;  // none: no colour processing
  int cubeSize = baseCubeSize;

  VideoFilterPass() = default;
  // `lut` is the loaded table the filter refers to, or null when it has none or it is not loaded.
  VideoFilterPass(const VideoFilter& filter, const LUT3D* lut, float whiteGain);

  bool isIdentity() const;
  // The same colour treatment and sharpening without zoom, offsets, rotation, keystone or flips.
  VideoFilterPass withoutGeometry() const;

  friend bool operator==(const VideoFilterPass&, const VideoFilterPass&) = default;
};

}  // namespace tarnivox
