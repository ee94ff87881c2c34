/*
 * Combines the same seven fields that mode equality compares, including the id that is unique only
 * within one display.
 */
#include "Entities/Display/DisplayMode.hpp"

#include "Entities/Common/Hash.hpp"

std::size_t std::hash<tarnivox::DisplayMode>::operator()(const tarnivox::DisplayMode& mode) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, mode.id, mode.width, mode.height, mode.pixelWidth, mode.pixelHeight,
                           mode.refreshRate, mode.isUsableForDesktop);
  return seed;
}
