// Structured settings are JSON text inside a data value, read back at every start: any bytes,
// of any nesting, must read as JSON or as nothing without a crash, and what reads can be copied
// and written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/VideoFilter/VideoFilter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  MemorySettingsStore store;
  store.setValue("value", PropertyValue(Bytes(data, data + size)));
  const auto stored = store.jsonData("value");
  if (!stored) return 0;
  // The walks the models make over what they read: copying, writing, decoding records.
  const Json copy = *stored;
  if (copy != *stored) std::abort();
  try {
    (void)copy.dump();
  } catch (const Json::type_error&) {
  }
  if (copy.is_object()) {
    for (const auto& [key, value] : copy.items()) {
      try {
        std::optional<std::string> droppedLUT;
        (void)VideoFilter::fromStoredJson(value, droppedLUT);
      } catch (const DecodingError&) {
      }
    }
  }
  return 0;
}
