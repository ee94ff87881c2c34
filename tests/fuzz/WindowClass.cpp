// A window's WM_CLASS is whatever bytes the window's client wrote: any bytes must read without a
// crash, and what is read is well-formed UTF-8 without control characters, from no more than the
// first 1 KiB.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Common/UnicodeText.hpp"
#include "Linux/Workspace/WindowClass.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parsed = WindowClass::parse(bytes);
  if (!parsed) return 0;
  for (const auto& part : {parsed->instance, parsed->className}) {
    if (!unicode::isValidUTF8(part) || part.size() > 2 * WindowClass::maximumBytes) std::abort();
    for (const char c : part)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
  }
  if (parsed->name().empty()) std::abort();
  return 0;
}
