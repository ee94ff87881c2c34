/*
 * Starts from the fresh readings and puts back the cached value of displays written since,
 * including a display the refresh has no reading for.
 */
#include "Entities/DDC/DDCBrightnessCache.hpp"

namespace tarnivox::DDCBrightnessCache {

std::map<DisplayID, VCPValue> merge(const std::map<DisplayID, VCPValue>& cache,
                                    const std::map<DisplayID, VCPValue>& fresh,
                                    const std::map<DisplayID, std::int64_t>& setAt, std::int64_t since) {
  auto result = fresh;
  for (const auto& [display, generation] : setAt) {
    // With `since` at 7, a write of generation 7 yields to the fresh reading and 8 does not.
    if (generation <= since) continue;
    if (const auto cached = cache.find(display); cached != cache.end()) result[display] = cached->second;
  }
  return result;
}

}  // namespace tarnivox::DDCBrightnessCache
