// Desk files are written by hand: any bytes must be read or refused with DecodingError, never
// crash, and every display read must be usable (its current mode among its modes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "System/Desk/DeskFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  try {
    const Desk desk = DeskFile::parse(std::string_view(reinterpret_cast<const char*>(data), size), "/fuzz");
    for (const auto& display : desk.displays) {
      if (display.id == 0) std::abort();
      if (display.currentMode && !display.current()) std::abort();
      (void)display.bounds();
      if (!(display.edr.current >= 1 && display.edr.potential >= 1)) std::abort();
    }
    const auto& night = desk.coreBrightness.nightShift;
    if (!(night.strength >= 0 && night.strength <= 1) || night.startHour < 0 || night.startHour > 23) std::abort();
    if (desk.power.thermalState < 0) std::abort();
  } catch (const DecodingError&) {
  }
  return 0;
}
