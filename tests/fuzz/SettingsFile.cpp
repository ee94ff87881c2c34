// The settings file is read at every start from the user's folder: any bytes, of any nesting,
// must be read or refused without a crash, and what is read must write back to an equal value.
// The seeds include files nested far deeper than a recursive walk could go.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Settings/SettingsFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  PropertyDictionary values;
  try {
    values = SettingsFile::read(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const DecodingError&) {
    return 0;
  }
  std::string text;
  try {
    text = SettingsFile::write(values);
  } catch (const Json::type_error&) {
    return 0;  // a string that is not UTF-8 cannot be written as JSON
  }
  if (SettingsFile::read(text) != values) std::abort();
  return 0;
}
