// The stored virtual screens are read at every launch: any bytes must be read or refused
// without a crash, every definition read must give finite sizes, and what is read must write
// back to an equal list.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  std::vector<VirtualScreenConfig> configs;
  try {
    configs = VirtualScreenConfig::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const DecodingError&) {
    return 0;
  }
  for (const auto& config : configs) {
    const auto millimeters = config.sizeInMillimeters();
    if (!std::isfinite(millimeters.width) || !std::isfinite(millimeters.height)) std::abort();
    for (const auto& mode : config.modes())
      if (mode.width <= 0 || mode.height <= 0) std::abort();
    if (config.rates().empty()) std::abort();
  }
  if (VirtualScreenConfig::decode(VirtualScreenConfig::encode(configs)) != configs) std::abort();
  return 0;
}
