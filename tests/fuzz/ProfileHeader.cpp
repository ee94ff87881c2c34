// The first bytes of a file named as a colour profile decide whether it opens as one: any bytes
// and any claimed file size must give an answer, and a yes only for a header that fits the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "System/ColorSync/ColorSync.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  // The first eight bytes are the file's size, the rest its first bytes.
  if (size < 8) return 0;
  std::uint64_t fileSize = 0;
  std::memcpy(&fileSize, data, sizeof fileSize);
  const std::span header(data + 8, size - 8);
  if (ColorSync::isProfileHeader(header, fileSize)) {
    if (header.size() < 128 || fileSize < 128 || std::memcmp(header.data() + 36, "acsp", 4) != 0) std::abort();
  }
  return 0;
}
