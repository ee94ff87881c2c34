#pragma once
// DDC/CI request frames and reply checks (VESA DDC/CI framing). Pure: the transport writes
// the frames to the monitor and hands the reply bytes back here.

#include <cstdint>
#include <span>
#include <vector>

#include "Entities/DDC/DDCError.hpp"
#include "Entities/DDC/VCPCode.hpp"
#include "Entities/DDC/VCPValue.hpp"

namespace tarnivox::DDCPacket {

// 7-bit I2C address of the monitor's DDC/CI responder (0x6E to write, 0x6F to read).
inline constexpr std::uint8_t chipAddress = 0x37;
// Source address of the host, passed as the I2C sub-address of every write and read.
inline constexpr std::uint8_t hostAddress = 0x51;
// A get-VCP reply is this long; the transport reads 12 bytes and passes them all.
inline constexpr std::int64_t replyLength = 11;
// Bytes to read for one capabilities fragment (up to 32 data bytes).
inline constexpr std::int64_t capabilitiesReplyLength = 38;

// Frames as written after the sub-address: length byte, payload, checksum.
std::vector<std::uint8_t> getVCPRequest(VCPCode code);
std::vector<std::uint8_t> setVCPRequest(VCPCode code, std::uint16_t value);
std::vector<std::uint8_t> capabilitiesRequest(std::uint16_t offset);

// Both throw DDCError (noReply, badChecksum or unsupported) for a malformed or foreign reply.
VCPValue parseGetVCPReply(std::span<const std::uint8_t> reply, VCPCode asked);
// The fragment's data bytes; none when the fragment ends the string.
std::vector<std::uint8_t> parseCapabilitiesReply(std::span<const std::uint8_t> reply, std::uint16_t offset);

}  // namespace tarnivox::DDCPacket
