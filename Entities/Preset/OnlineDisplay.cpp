/*
 * Hashes an online display from the same two fields, identity and mode, that equality compares.
 */
#include "Entities/Preset/OnlineDisplay.hpp"

#include "Entities/Common/Hash.hpp"

std::size_t std::hash<tarnivox::OnlineDisplay>::operator()(const tarnivox::OnlineDisplay& display) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, display.identity, display.mode);
  return seed;
}
