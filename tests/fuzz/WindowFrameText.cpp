// Remembered window frames are read from the settings file: any text must be read or refused
// without a crash, and what is read writes back to the same frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Capture/WindowFrameText.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const auto frame = WindowFrameText::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (frame && WindowFrameText::parse(WindowFrameText::format(*frame)) != frame) std::abort();
  return 0;
}
