/*
 * Hashes an action over the three fields its equality compares.
 */
#include "Entities/Preset/AutomationAction.hpp"

#include "Entities/Common/Hash.hpp"

std::size_t std::hash<tarnivox::AutomationAction>::operator()(const tarnivox::AutomationAction& action) const noexcept {
  std::size_t seed = static_cast<std::size_t>(action.kind);
  // Canonically equivalent commands compare equal, so they must hash alike even when their bytes
  // differ.
  tarnivox::hashCombineAll(seed, action.presetID, tarnivox::unicode::canonicalForm(action.command));
  return seed;
}
