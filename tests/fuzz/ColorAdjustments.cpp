// The colour adjustments are read from the settings, which a settings import fills from a
// file: any bytes must be read or refused without a crash, what is read must write back to an
// equal value, and any value read must build tables within 0...1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/ColorAdjust/ColorTransfer.hpp"
#include "Entities/ColorAdjust/StoredColorAdjustments.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  StoredColorAdjustments stored;
  try {
    stored = StoredColorAdjustments::fromJson(
        json::parse(std::string_view(reinterpret_cast<const char*>(data), size), StoredColorAdjustments::maxDepth));
  } catch (const DecodingError&) {
    return 0;
  }
  static const ChannelTables base = ChannelTables::linear(16);
  for (const auto& [key, adjustment] : stored.adjustments) {
    const auto tables = ColorTransfer::tables(0.8f, 1.2f, adjustment, base);
    for (const auto* channel : {&tables.red, &tables.green, &tables.blue})
      for (const float value : *channel)
        if (!(value >= 0 && value <= 1)) std::abort();
  }
  // Written and read again, the same records come back, the unreadable ones untouched.
  if (StoredColorAdjustments::fromJson(json::parse(stored.toJson().dump())) != stored) std::abort();
  return 0;
}
