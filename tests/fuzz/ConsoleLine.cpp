// Lines typed into the in-app console are split into words and read as a command: any line must
// split without a crash, and no word may hold more than the line did.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Command/ControlProtocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto words = ControlProtocol::arguments(line);
  std::size_t total = 0;
  for (const auto& word : words) total += word.size();
  if (total > size) std::abort();
  (void)AppCommand::parse(words);
  return 0;
}
