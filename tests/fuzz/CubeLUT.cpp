// ".cube" files come from the user's disk: any bytes must parse into a consistent table or be
// refused with a ParseError, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/VideoFilter/LUT3D.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  try {
    const LUT3D table(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto side = static_cast<std::size_t>(table.size);
    if (!LUT3D::sizeRange.contains(table.size) || table.values.size() != side * side * side) std::abort();
    for (const float v : {-1.0f, 0.0f, 0.37f, 1.0f, 2.0f}) (void)table.sample({v, 1 - v, v * v});
  } catch (const LUT3D::ParseError&) {
  }
  return 0;
}
