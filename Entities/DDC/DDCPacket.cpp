/*
 * Builds request frames and takes replies apart. The three request functions only lay out a
 * payload and leave the length byte and checksum to frame. Both parsers check size and header
 * first, then the checksum, and only then the meaning of the fields, so a damaged reply is
 * reported as badChecksum rather than judged by its contents.
 */
#include "Entities/DDC/DDCPacket.hpp"

namespace tarnivox::DDCPacket {
namespace {

// 0x6E XOR 0x51: destination and source addresses, which the frame itself does not carry.
constexpr std::uint8_t kRequestChecksumSeed = 0x3F;
// The checksum of a reply starts from the host's read address 0x50.
constexpr std::uint8_t kReplyChecksumSeed = 0x50;
constexpr std::uint8_t kReplySource = 0x6E;
constexpr std::uint8_t kGetVCPReplyOpcode = 0x02;
constexpr std::uint8_t kCapabilitiesReplyOpcode = 0xE3;

std::vector<std::uint8_t> frame(std::initializer_list<std::uint8_t> payload) {
  std::vector<std::uint8_t> out;
  out.reserve(payload.size() + 2);
  out.push_back(static_cast<std::uint8_t>(0x80 | payload.size()));
  out.insert(out.end(), payload);
  std::uint8_t checksum = kRequestChecksumSeed;
  // The checksum covers the length byte too. A brightness read is 0x82 0x01 0x10, and 0x3F XORed
  // with these gives 0xAC.
  for (const auto byte : out) checksum ^= byte;
  out.push_back(checksum);
  return out;
}

std::uint8_t replyChecksum(std::span<const std::uint8_t> bytes) {
  std::uint8_t checksum = kReplyChecksumSeed;
  for (const auto byte : bytes) checksum ^= byte;
  return checksum;
}

std::uint8_t high(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }
std::uint8_t low(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint16_t bigEndian(std::uint8_t hi, std::uint8_t lo) { return static_cast<std::uint16_t>(hi << 8 | lo); }

}  // namespace

std::vector<std::uint8_t> getVCPRequest(VCPCode code) { return frame({0x01, rawValue(code)}); }

std::vector<std::uint8_t> setVCPRequest(VCPCode code, std::uint16_t value) {
  return frame({0x03, rawValue(code), high(value), low(value)});
}

std::vector<std::uint8_t> capabilitiesRequest(std::uint16_t offset) { return frame({0xF3, high(offset), low(offset)}); }

VCPValue parseGetVCPReply(std::span<const std::uint8_t> reply, VCPCode asked) {
  // 0x88 is the 0x80 flag plus 8 payload bytes; with source, length and checksum that makes 11.
  // Bytes beyond those are ignored.
  if (reply.size() < static_cast<std::size_t>(replyLength) || reply[0] != kReplySource || reply[1] != 0x88)
    throw DDCError::noReply();
  if (replyChecksum(reply.first(10)) != reply[10]) throw DDCError::badChecksum();
  // The code is compared before the result byte, so an error meant for another code does not mark
  // this one unsupported.
  if (reply[2] != kGetVCPReplyOpcode || reply[4] != rawValue(asked)) throw DDCError::noReply();
  if (reply[3] != 0x00) throw DDCError::unsupported();
  return VCPValue{.current = bigEndian(reply[8], reply[9]), .maximum = bigEndian(reply[6], reply[7])};
}

std::vector<std::uint8_t> parseCapabilitiesReply(std::span<const std::uint8_t> reply, std::uint16_t offset) {
  if (reply.size() <= 5 || reply[0] != kReplySource || (reply[1] & 0x80) == 0) throw DDCError::noReply();
  const std::size_t length = reply[1] & 0x7F;
  // The payload holds at least the opcode and two offset bytes; the other 3 bytes are source,
  // length and checksum.
  if (length < 3 || reply.size() < length + 3) throw DDCError::noReply();
  if (replyChecksum(reply.first(length + 2)) != reply[length + 2]) throw DDCError::badChecksum();
  if (reply[2] != kCapabilitiesReplyOpcode || bigEndian(reply[3], reply[4]) != offset) throw DDCError::noReply();
  // A length of 3 makes both ends index 5, hence an empty result; a length of 35 yields 32 data
  // bytes.
  return {reply.begin() + 5, reply.begin() + static_cast<std::ptrdiff_t>(length + 2)};
}

}  // namespace tarnivox::DDCPacket
