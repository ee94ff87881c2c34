#pragma once
// Keeps brightness values written during a refresh from being overwritten by what the
// monitors reported while that refresh was reading them.

#include <cstdint>
#include <map>

#include "Entities/DDC/VCPValue.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox::DDCBrightnessCache {

// `setAt` holds the write generation of each display's last write; `since` the generation
// at which the refresh started. A display written after `since` keeps its cached value.
std::map<DisplayID, VCPValue> merge(const std::map<DisplayID, VCPValue>& cache,
                                    const std::map<DisplayID, VCPValue>& fresh,
                                    const std::map<DisplayID, std::int64_t>& setAt, std::int64_t since);

}  // namespace tarnivox::DDCBrightnessCache
