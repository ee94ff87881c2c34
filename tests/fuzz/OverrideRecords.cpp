// The records of the EDID overrides and of the override files are read from the settings, which
// a settings import fills from a file: any bytes must be read or refused without a crash, record
// by record, and what is read must write back to an equal value. The first byte chooses the
// reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Display/DisplayOverrideRecord.hpp"
#include "Entities/Display/EDIDOverrideRecords.hpp"

namespace {

template <class Records, class Decode>
void roundTrip(const tarnivox::Json& json, Decode decode) {
  const Records kept = decode(json);
  const Records again = decode(tarnivox::json::parse(tarnivox::json::encode(kept).dump()));
  if (again != kept) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Json json;
  try {
    json = json::parse(text, 64);
  } catch (const DecodingError&) {
    return 0;
  }
  switch (data[0] % 3) {
    case 0:
      roundTrip<std::map<std::string, EDIDOverrideRecords::Saved>>(
          json, [](const Json& j) { return EDIDOverrideRecords::decodeSaved(j); });
      break;
    case 1:
      roundTrip<std::map<std::string, EDIDOverrideRecords::Unconfirmed>>(
          json, [](const Json& j) { return EDIDOverrideRecords::decodeUnconfirmed(j); });
      break;
    default:
      roundTrip<std::map<std::string, DisplayOverrideRecord>>(
          json, [](const Json& j) { return DisplayOverrideRecord::decodeEach(j); });
      break;
  }
  return 0;
}
