// The kernel's power-supply class is read from files, one folder per supply. Its attributes are
// the kernel's text, which a driver words as it likes: any text must read without a crash, as
// one line without a line break or trailing blanks, and the power source follows from it. The
// zero bytes of the input split it into the "type", "online", "status" and "scope" of up to
// three supplies; a missing one has no file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "Platform/Power/PowerSourceObserver.hpp"
#include "ScratchFolder.hpp"
#include "System/Power/PowerSupplyClass.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  static const char* const names[] = {"AC", "BAT0", "hidpp_battery_0"};
  static const std::filesystem::path root = [] {
    const auto folder = fuzzing::scratchFolder("fuzz-power-supply");
    for (const char* supply : names) std::filesystem::create_directories(folder / supply);
    return folder;
  }();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  for (const char* supply : names) {
    for (const char* attribute : {"type", "online", "status", "scope"}) {
      const auto file = root / supply / attribute;
      if (at > input.size()) {
        std::filesystem::remove(file);
        continue;
      }
      const std::size_t end = std::min(input.find('\0', at), input.size());
      std::ofstream(file, std::ios::binary | std::ios::trunc) << input.substr(at, end - at);
      at = end + 1;
    }
  }
  PowerSupplyClass supplies(root.string());
  const auto read = supplies.supplies();
  if (!read || read->size() != 3) std::abort();
  for (const auto& supply : *read) {
    for (const std::string* text : {&supply.type, &supply.status, &supply.scope}) {
      if (text->find('\n') != std::string::npos) std::abort();
      if (!text->empty() && (text->back() == '\r' || text->back() == ' ')) std::abort();
    }
  }
  const PowerSourceObserver observer(supplies);
  if (observer.onBattery() && !observer.hasBattery()) std::abort();
  return 0;
}
