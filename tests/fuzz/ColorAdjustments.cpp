// The colour adjustments are read from the settings, which a settings import fills from a
// file: any bytes must be read or refused without a crash, what is read must write back to an
// equal value, and any value read must build tables within 0...1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "Entities/ColorAdjust/ColorAdjustment.hpp"
#include "Entities/ColorAdjust/ColorTransfer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  std::map<std::string, ColorAdjustment> adjustments;
  try {
    adjustments = json::decode<std::map<std::string, ColorAdjustment>>(
        json::parse(std::string_view(reinterpret_cast<const char*>(data), size)));
  } catch (const DecodingError&) {
    return 0;
  }
  static const ChannelTables base = ChannelTables::linear(16);
  bool finite = true;
  for (const auto& [key, adjustment] : adjustments) {
    finite = finite && std::isfinite(adjustment.kelvin) && std::isfinite(adjustment.gamma) &&
             std::isfinite(adjustment.contrast);
    const auto tables = ColorTransfer::tables(0.8f, 1.2f, adjustment, base);
    for (const auto* channel : {&tables.red, &tables.green, &tables.blue})
      for (const float value : *channel)
        if (!(value >= 0 && value <= 1)) std::abort();
  }
  // JSON has no form for infinity: such values are written as null and read back as defaults.
  if (!finite) return 0;
  const auto again = json::decode<std::map<std::string, ColorAdjustment>>(json::parse(json::encode(adjustments).dump()));
  if (again != adjustments) std::abort();
  return 0;
}
