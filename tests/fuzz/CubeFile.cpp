// A ".cube" file's bytes as read from disk (any encoding, ill-formed UTF-8 included) must parse
// into a consistent table or be refused with a ParseError, never crash; well-formed text reads
// the same as the parser reading it directly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "Entities/Common/UnicodeText.hpp"
#include "Entities/VideoFilter/LUT3D.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<LUT3D> table;
  try {
    table.emplace(LUT3D::fromFileBytes(bytes));
  } catch (const LUT3D::ParseError&) {
  }
  if (table) {
    const auto side = static_cast<std::size_t>(table->size);
    if (!LUT3D::sizeRange.contains(table->size) || table->values.size() != side * side * side) std::abort();
    if (table->title && !unicode::isValidUTF8(*table->title)) std::abort();
  }
  if (unicode::isValidUTF8(bytes)) {
    try {
      const LUT3D direct(bytes);
      if (!table || direct.title != table->title || direct.values.size() != table->values.size()) std::abort();
      for (std::size_t i = 0; i < direct.values.size(); ++i) {
        const auto& a = direct.values[i];
        const auto& b = table->values[i];
        if (a.red != b.red || a.green != b.green || a.blue != b.blue) std::abort();
      }
    } catch (const LUT3D::ParseError&) {
      if (table) std::abort();
    }
  }
  return 0;
}
