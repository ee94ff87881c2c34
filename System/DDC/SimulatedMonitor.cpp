#include "System/DDC/SimulatedMonitor.hpp"

#include <algorithm>

namespace tarnivox {

namespace {

constexpr std::uint8_t kRequestChecksumSeed = 0x6E ^ 0x51;  // destination and source address
constexpr std::uint8_t kReplyChecksumSeed = 0x50;
constexpr std::uint8_t kMonitorAddress = 0x6E;

void sealReply(std::vector<std::uint8_t>& reply) {
  std::uint8_t checksum = kReplyChecksumSeed;
  for (const auto byte : reply) checksum ^= byte;
  reply.push_back(checksum);
}

}  // namespace

void SimulatedMonitor::receive(std::span<const std::uint8_t> frame, Instant now) {
  pendingReply.clear();
  if (noReply || now < deafUntil || frame.size() < 2) return;
  const std::size_t length = frame[0] & 0x7F;
  if ((frame[0] & 0x80) == 0 || frame.size() != length + 2) return;
  std::uint8_t checksum = kRequestChecksumSeed;
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) checksum ^= frame[i];
  if (checksum != frame.back()) return;  // a monitor ignores a damaged request
  const auto payload = frame.subspan(1, length);
  if (payload.empty()) return;

  if (payload[0] == 0x01 && payload.size() == 2) {  // get VCP feature
    const auto it = vcp.find(payload[1]);
    const Control control = it == vcp.end() ? Control{} : it->second;
    pendingReply = {kMonitorAddress, 0x88, 0x02, static_cast<std::uint8_t>(it == vcp.end() ? 0x01 : 0x00),
                    payload[1], 0x00,
                    static_cast<std::uint8_t>(control.maximum >> 8), static_cast<std::uint8_t>(control.maximum & 0xFF),
                    static_cast<std::uint8_t>(control.current >> 8), static_cast<std::uint8_t>(control.current & 0xFF)};
    sealReply(pendingReply);
    replyReadyAt = now + replyDelay;
  } else if (payload[0] == 0x03 && payload.size() == 4) {  // set VCP feature
    if (const auto it = vcp.find(payload[1]); it != vcp.end()) {
      const auto value = static_cast<std::uint16_t>(payload[2] << 8 | payload[3]);
      it->second.current = it->second.maximum == 0 ? value : std::min(value, it->second.maximum);
    }
    deafUntil = now + writePause;
  } else if (payload[0] == 0xF3 && payload.size() == 3) {  // capabilities request
    const std::size_t offset = static_cast<std::size_t>(payload[1] << 8 | payload[2]);
    const std::size_t size = std::clamp<std::size_t>(fragmentSize, 1, 32);
    const std::size_t available = offset < capabilities.size() ? capabilities.size() - offset : 0;
    const std::size_t count = std::min(size, available);
    pendingReply = {kMonitorAddress, static_cast<std::uint8_t>(0x80 | (count + 3)), 0xE3, payload[1], payload[2]};
    pendingReply.insert(pendingReply.end(), capabilities.begin() + static_cast<std::ptrdiff_t>(offset),
                        capabilities.begin() + static_cast<std::ptrdiff_t>(offset + count));
    sealReply(pendingReply);
    replyReadyAt = now + capabilitiesDelay;
  }
}

void SimulatedMonitor::reply(std::span<std::uint8_t> buffer, Instant now) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  if (noReply) return;
  if (pendingReply.empty() || now < replyReadyAt) {
    // The null message: the monitor has nothing to say yet.
    const std::uint8_t null[] = {kMonitorAddress, 0x80, 0xBE};
    std::copy_n(null, std::min(buffer.size(), std::size(null)), buffer.begin());
    pendingReply.clear();
    return;
  }
  std::vector<std::uint8_t> out = std::move(pendingReply);
  pendingReply.clear();
  if (badChecksums > 0) {
    --badChecksums;
    out.back() ^= 0xFF;
  }
  std::copy_n(out.begin(), std::min(buffer.size(), out.size()), buffer.begin());
}

}  // namespace tarnivox
