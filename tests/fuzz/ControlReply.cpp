// `tvx` reads the reply of whatever answers on the socket: any bytes must decode or be refused
// without a crash, and what decodes must encode back to an equal reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Entities/Command/ControlProtocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const auto reply = ControlProtocol::decodeReply(std::span(data, size));
  if (!reply) return 0;
  if (ControlProtocol::decodeReply(ControlProtocol::encode(*reply)) != reply) std::abort();
  return 0;
}
