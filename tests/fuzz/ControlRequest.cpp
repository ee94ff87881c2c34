// Requests arrive on the control socket from any local process: any bytes must decode or be
// refused without a crash, and what decodes must encode back to an equal request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Command/ControlProtocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const auto words = ControlProtocol::decodeRequest(std::span(data, size));
  if (!words) return 0;
  if (ControlProtocol::decodeRequest(ControlProtocol::encode(*words)) != words) std::abort();
  (void)AppCommand::parse(*words);
  return 0;
}
