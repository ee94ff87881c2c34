/*
 * Decides at construction whether a filter needs a colour cube and at what size, leaving the cube
 * absent when nothing changes colour.
 */
#include "Entities/VideoFilter/VideoFilterPass.hpp"

#include <algorithm>

namespace tarnivox {

VideoFilterPass::VideoFilterPass(const VideoFilter& filter_, const LUT3D* lut, float whiteGain) : filter(filter_) {
  const LUT3D* used = filter.lut && lut != nullptr && filter.lutMix > 0.0005 ? lut : nullptr;
  // The cube only grows with the table: size 65 gives 64, while size 17 keeps 33.
  if (used != nullptr && used->size > baseCubeSize) cubeSize = std::min(used->size, maxCubeSize);
  if (filter.hasGrade() || used != nullptr || whiteGain < 0.9995f) cube = filter.cube(used, whiteGain, cubeSize);
}

bool VideoFilterPass::isIdentity() const { return !cube && !filter.hasGeometry() && !filter.hasSharpening(); }

VideoFilterPass VideoFilterPass::withoutGeometry() const {
  VideoFilterPass pass;
  pass.filter.sharpness = filter.sharpness;
  pass.cube = cube;
  pass.cubeSize = cubeSize;
  return pass;
}

}  // namespace tarnivox
