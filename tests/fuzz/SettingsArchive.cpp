// Settings archives come from other Macs and other hands: any bytes must be imported or
// refused without a crash, and what is imported must export and import again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Settings/SettingsArchive.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  SettingsArchive::Contents read;
  try {
    read = SettingsArchive::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const SettingsArchive::Refusal&) {
    return 0;
  }
  (void)read.presetCount();
  (void)read.ruleCount();
  // Whatever was imported is valid JSON and valid text, so the export cannot fail.
  std::string exported;
  try {
    exported = SettingsArchive::encode(read);
  } catch (const std::exception&) {
    std::abort();
  }
  const auto again = SettingsArchive::decode(exported);
  if (again.disabledCommandRules != 0) std::abort();
  if (again.defaults.size() != read.defaults.size()) std::abort();
  if (read.presets.has_value() != again.presets.has_value()) std::abort();
  if (read.presets && json::parse(*read.presets) != json::parse(*again.presets)) std::abort();
  return 0;
}
