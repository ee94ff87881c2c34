// Links reach the application from any program: any text must read or be refused without a
// crash, and a link that reads must write back as a link that reads to the same command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Command/AppCommand.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const auto command = AppCommand::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!command) return 0;
  const auto link = command->url();
  if (!link || AppCommand::parse(std::string_view(*link)) != command) std::abort();
  return 0;
}
