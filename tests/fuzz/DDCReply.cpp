// DDC/CI replies come from the monitor over I2C: any bytes must be parsed or refused with a
// DDCError, never read past their end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Entities/DDC/DDCPacket.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  if (size < 3) return 0;
  // The first bytes choose what was asked; the rest is the reply.
  const auto code = kAllVCPCodes[data[0] % kAllVCPCodes.size()];
  const auto offset = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
  const std::span<const std::uint8_t> reply(data + 3, size - 3);
  try {
    const auto value = DDCPacket::parseGetVCPReply(reply, code);
    if (value.maximum != (reply[6] << 8 | reply[7])) std::abort();
  } catch (const DDCError&) {
  }
  try {
    const auto fragment = DDCPacket::parseCapabilitiesReply(reply, offset);
    if (fragment.size() + 6 > reply.size()) std::abort();
  } catch (const DDCError&) {
  }
  return 0;
}
