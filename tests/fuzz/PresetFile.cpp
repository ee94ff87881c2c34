// The presets file may be edited by hand or written by another version: any bytes must be
// read or refused without a crash, and what is read must be written back without loss.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Preset/PresetFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  PresetFile read;
  try {
    read = PresetFile::read(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const DecodingError&) {
    return 0;
  }
  const auto again = PresetFile::read(read.text());
  if (again.presets != read.presets || again.rules != read.rules) std::abort();
  if (again.skipped.size() != read.skipped.size()) std::abort();
  if (again.text() != read.text()) std::abort();
  return 0;
}
