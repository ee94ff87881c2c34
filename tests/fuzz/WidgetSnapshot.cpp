// The widget snapshot file is read by the widgets program and could be written by anyone with
// the user's rights: any bytes must be read or refused without a crash, and what is read must
// write back to text that reads equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Widget/WidgetSnapshot.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  WidgetSnapshot snapshot;
  try {
    snapshot = WidgetSnapshot::decode(text);
  } catch (const DecodingError&) {
    return 0;
  }
  if (WidgetSnapshot::decode(snapshot.encoded()) != snapshot) std::abort();
  return 0;
}
