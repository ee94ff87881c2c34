// Custom resolutions are read from the settings file: any bytes must be read or refused
// without a crash, checking one must never overflow, and what is read writes back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Display/CustomResolution.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  try {
    const auto resolution =
        CustomResolution::fromJson(json::parse(std::string_view(reinterpret_cast<const char*>(data), size)));
    (void)resolution.id();
    (void)resolution.problem({5120, 2880});
    (void)resolution.problem(resolution.pixels());
    (void)CustomResolution::heightForWidth(resolution.width, {resolution.height, resolution.width});
    if (CustomResolution::fromJson(resolution.toJson()) != resolution) std::abort();
  } catch (const DecodingError&) {
  }
  return 0;
}
