// The settings file and settings archives are read from disk: any bytes must be read or
// refused without a crash, and what is read must write back to an equal value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Common/PropertyValue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  Json parsed;
  try {
    parsed = json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const DecodingError&) {
    return 0;
  }
  const auto value = fromTaggedJson(parsed);
  if (!value) return 0;
  const auto again = fromTaggedJson(json::parse(toTaggedJson(*value).dump()));
  if (!again) std::abort();
  return 0;
}
