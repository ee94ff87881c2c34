/*
 * Builds the ordered list of displays a brightness key acts on and hashes a key press. Up to three
 * seed displays are taken by priority, and each pulls in its mirrors before the next seed gets its
 * turn.
 */
#include "Entities/HUD/BrightnessKeyPress.hpp"

#include <algorithm>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

std::vector<DisplayID> BrightnessKeyPress::candidatesFor(std::optional<DisplayID> underCursor, DisplayID main,
                                                         std::optional<DisplayID> builtIn,
                                                         const std::map<DisplayID, DisplayID>& mirrorOf) {
  std::vector<DisplayID> result;
  const auto has = [&](DisplayID id) { return std::find(result.begin(), result.end(), id) != result.end(); };
  std::vector<DisplayID> seeds;
  if (underCursor) seeds.push_back(*underCursor);
  seeds.push_back(main);
  if (builtIn) seeds.push_back(*builtIn);
  // With the pointer on 2, main and built-in both 1, and mirrors 3 of 1 and 4 of 2, the result is
  // 2, 4, 1, 3; the second 1 is skipped.
  for (const DisplayID seed : seeds) {
    if (has(seed)) continue;
    result.push_back(seed);
    // std::map iterates keys in ascending order.
    for (const auto& [mirror, master] : mirrorOf)
      if (master == seed && !has(mirror)) result.push_back(mirror);
  }
  return result;
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::BrightnessKeyPress>::operator()(const tarnivox::BrightnessKeyPress& press) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, press.isUp, press.isFine, press.candidates.size());
  for (const auto candidate : press.candidates) tarnivox::hashCombineAll(seed, candidate);
  return seed;
}
