#include "System/DDC/SimulatedMonitor.hpp"

#include <algorithm>

#include "Entities/DDC/DDCCapabilities.hpp"

namespace tarnivox {

namespace {

constexpr std::uint8_t kHostAddress = 0x51;     // the data address DDC/CI requests go to
constexpr std::uint8_t kMonitorAddress = 0x6E;  // destination address of requests, source of replies
constexpr std::uint8_t kReplyChecksumSeed = 0x50;
constexpr std::uint8_t kNullMessage[] = {kMonitorAddress, 0x80, 0xBE};

void sealReply(std::vector<std::uint8_t>& reply) {
  std::uint8_t checksum = kReplyChecksumSeed;
  for (const auto byte : reply) checksum ^= byte;
  reply.push_back(checksum);
}

bool isReset(std::uint8_t code) { return code == 0x04 || code == 0x05 || code == 0x06 || code == 0x08 || code == 0x0A; }

}  // namespace

void SimulatedMonitor::receive(std::span<const std::uint8_t> frame, std::uint8_t dataAddress, Instant now) {
  const bool resting = now < deafUntil;
  pendingReply.clear();
  repeatLast = false;
  if (noReply || dataAddress != kHostAddress || frame.size() < 2) return;
  const std::size_t length = frame[0] & 0x7F;
  if ((frame[0] & 0x80) == 0 || frame.size() != length + 2) return;
  std::uint8_t checksum = kMonitorAddress ^ dataAddress;
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) checksum ^= frame[i];
  if (checksum != frame.back()) return;  // a monitor ignores a damaged request
  const auto payload = frame.subspan(1, length);
  if (payload.empty()) return;
  // A monitor left idle long enough has dozed off and is slow with its first answer.
  const bool dozing = !lastRequestAt || now - *lastRequestAt >= idleAfter;
  const Duration margin = dozing ? wakeMargin : Duration{};
  lastRequestAt = now;
  if (now < busyUntil) return;
  if (resting) {
    // Too soon after the last reply or set: nothing, or the last reply once more.
    repeatLast = staleReplies && !lastReply.empty();
    return;
  }
  if (payload[0] == 0x01 && payload.size() == 2) {  // get VCP feature
    answerGetVCP(payload[1]);
    replyReadyAt = now + replyDelay + margin;
  } else if (payload[0] == 0x03 && payload.size() == 4) {  // set VCP feature
    setVCP(payload[1], static_cast<std::uint16_t>(payload[2] << 8 | payload[3]), now);
  } else if (payload[0] == 0xF3 && payload.size() == 3) {  // capabilities request
    const std::size_t offset = static_cast<std::size_t>(payload[1] << 8 | payload[2]);
    const std::size_t size = std::clamp<std::size_t>(fragmentSize, 1, 32);
    const std::size_t available = offset < capabilities.size() ? capabilities.size() - offset : 0;
    const std::size_t count = std::min(size, available);
    pendingReply = {kMonitorAddress, static_cast<std::uint8_t>(0x80 | (count + 3)), 0xE3, payload[1], payload[2]};
    pendingReply.insert(pendingReply.end(), capabilities.begin() + static_cast<std::ptrdiff_t>(offset),
                        capabilities.begin() + static_cast<std::ptrdiff_t>(offset + count));
    sealReply(pendingReply);
    replyReadyAt = now + capabilitiesDelay + margin;
  } else if (payload[0] == 0x0C && payload.size() == 1) {  // save current settings
    deafUntil = now + writePause;
    busyUntil = now + busy.save;
  }
}

void SimulatedMonitor::answerGetVCP(std::uint8_t code) {
  const auto it = vcp.find(code);
  if (it == vcp.end() && unsupportedAnswer == UnsupportedAnswer::nullMessage) {
    pendingReply.assign(std::begin(kNullMessage), std::end(kNullMessage));
    return;
  }
  const Control control = it == vcp.end() ? Control{} : it->second;
  const bool refused = it == vcp.end() && unsupportedAnswer == UnsupportedAnswer::resultCode;
  pendingReply = {kMonitorAddress, 0x88, 0x02, static_cast<std::uint8_t>(refused ? 0x01 : 0x00), code, 0x00,
                  static_cast<std::uint8_t>(control.maximum >> 8), static_cast<std::uint8_t>(control.maximum & 0xFF),
                  static_cast<std::uint8_t>(control.current >> 8), static_cast<std::uint8_t>(control.current & 0xFF)};
  sealReply(pendingReply);
}

bool SimulatedMonitor::accepts(std::uint8_t code, std::uint16_t value) const {
  const auto declared = DDCCapabilities::parse(capabilities);
  if (!declared) return true;
  const auto it = declared->vcp.find(code);
  if (it == declared->vcp.end() || it->second.empty()) return true;
  return value <= 0xFF && std::find(it->second.begin(), it->second.end(), static_cast<std::uint8_t>(value)) !=
                              it->second.end();
}

void SimulatedMonitor::setVCP(std::uint8_t code, std::uint16_t value, Instant now) {
  deafUntil = now + writePause;
  const auto it = vcp.find(code);
  if (it == vcp.end() || !accepts(code, value)) return;
  it->second.current = it->second.maximum == 0 ? value : std::min(value, it->second.maximum);
  Duration busyFor{};
  if (isReset(code) && value != 0) busyFor = busy.reset;
  if (code == 0x60) busyFor = busy.input;
  if (code == 0xD6 && value >= 2 && value <= 5) busyFor = busy.powerOff;
  if (code == 0xB0 && value == 1) busyFor = busy.save;
  busyUntil = std::max(busyUntil, now + busyFor);
}

void SimulatedMonitor::reply(std::span<std::uint8_t> buffer, Instant now) {
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  if (noReply) return;
  std::vector<std::uint8_t> out;
  if (repeatLast) {
    out = lastReply;  // what is still in its reply buffer; nothing new to rest from
  } else if (pendingReply.empty() || now < replyReadyAt ||
             std::equal(pendingReply.begin(), pendingReply.end(), std::begin(kNullMessage), std::end(kNullMessage))) {
    // The null message: the monitor has nothing to say (yet, or about a code it lacks). It is no
    // reply, so there is nothing to rest from.
    out.assign(std::begin(kNullMessage), std::end(kNullMessage));
  } else {
    out = std::move(pendingReply);
    lastReply = out;
    if (badChecksums > 0) {
      --badChecksums;
      out.back() ^= 0xFF;
    }
    // Having answered a request, the monitor rests.
    deafUntil = std::max(deafUntil, now + restAfterReply);
  }
  pendingReply.clear();
  repeatLast = false;
  std::copy_n(out.begin(), std::min(buffer.size(), out.size()), buffer.begin());
}

bool SimulatedMonitor::transferFails() {
  if (ioErrors > 0) {
    --ioErrors;
    return true;
  }
  if (ioErrorRate <= 0) return false;
  if (!randomSeeded) {
    random.seed(ioErrorSeed);
    randomSeeded = true;
  }
  // The generator's output is the same everywhere; turn it into [0, 1) ourselves.
  return static_cast<double>(random() >> 8) / 16777216.0 < ioErrorRate;
}

}  // namespace tarnivox
