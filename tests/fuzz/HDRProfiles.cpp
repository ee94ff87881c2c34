// The HDR profile pairs are read from the settings, which a settings import fills from a file:
// any bytes must be read or refused without a crash, and what is read must write back to an
// equal value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "Entities/ColorAdjust/HDRProfiles.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto url = FileURL::parse(text)) {
    if (FileURL::parse(url->absoluteString()) != url) std::abort();
    if (url->standardized().standardized() != url->standardized()) std::abort();
  }
  try {
    // Record by record, as the model reads its stored data: whatever is kept writes back equal.
    const auto kept = HDRProfiles::decodeEach(json::parse(text));
    if (json::decode<std::map<std::string, HDRProfiles>>(json::parse(json::encode(kept).dump())) != kept) std::abort();
  } catch (const DecodingError&) {
  }
  std::map<std::string, HDRProfiles> pairs;
  try {
    pairs = json::decode<std::map<std::string, HDRProfiles>>(json::parse(text));
  } catch (const DecodingError&) {
    return 0;
  }
  const auto again = json::decode<std::map<std::string, HDRProfiles>>(json::parse(json::encode(pairs).dump()));
  if (again != pairs) std::abort();
  return 0;
}
