// Override property lists are read from disk (the system copy and earlier files): any bytes
// must be read or refused without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "Entities/Display/DisplayOverridePlist.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const std::span<const std::uint8_t> bytes(data, size);
  (void)DisplayOverridePlist::defaultResolution(bytes);
  (void)DisplayOverridePlist::decode(bytes);
  const DisplayOverridePlist::Mode mode{3840, 2160, 60};
  try {
    const auto file = DisplayOverridePlist::make(mode, "1552-41001-7", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // Whatever base was given, the written entry reads back.
    if (DisplayOverridePlist::defaultResolution(file) != mode) std::abort();
  } catch (const DisplayOverridePlist::Error&) {
  }
  return 0;
}
