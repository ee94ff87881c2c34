#pragma once
// How the DDC/CI transport reaches the monitors: which external displays are online, which of
// them have a channel to their monitor's DDC/CI responder, and the bytes on that channel. The
// transport (IOAVServiceDDC) owns everything around the bytes: the frames, the pauses, retries,
// coalescing, the probe and the cached match. Each bus turns its system's codes into the
// transport's DDCStatus once, so that nothing above it sees them. On the simulated desk the channels are the AV
// services of its registry (AVServiceBus); on Linux they are the kernel's I2C devices of the DRM
// connectors (Linux/DDC/I2CDevBus).

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "Entities/Common/Date.hpp"
#include "Entities/DDC/DDCStatus.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class DDCBus {
 public:
  // One display's way to its monitor; it lives as long as a holder keeps it (the transport's
  // match), and is released when the last one drops it.
  class Channel {
   public:
    virtual ~Channel() = default;
  };
  using ChannelRef = std::shared_ptr<const Channel>;
  // The external displays that have a channel, each with its own.
  using Pairing = std::map<DisplayID, ChannelRef>;

  // How one transfer ended.
  struct Transfer {
    DDCStatus status;     // the system's outcome, mapped by the bus
    Duration busTime{};  // how long the bus would have held a call that returned at once
  };

  virtual ~DDCBus() = default;

  // Whether transfers can be made at all; when not, the pairing is always empty.
  virtual bool isUsable() const = 0;
  // The external online displays (neither built in nor virtual), in the system's order.
  virtual std::vector<DisplayID> externalDisplays() const = 0;
  // Pairs the external displays with the channels found for them; no channel serves two
  // displays. Runs on the main thread.
  virtual Pairing pair() = 0;
  // One write of `frame` (length byte, payload, checksum) to the monitor's address 0x37, sent to
  // the data address 0x51; one read of `reply.size()` bytes from it. Blocking; called from the
  // transfer executor's thread of the display, never twice at once on one channel. A write with
  // `replyFollows` is a request whose reply the next read on the channel takes: the bus may keep
  // others off the channel until then.
  virtual Transfer write(const Channel& channel, std::span<const std::uint8_t> frame, bool replyFollows) = 0;
  virtual Transfer read(const Channel& channel, std::span<std::uint8_t> reply) = 0;
  // Whether a failed transfer's status says that the channel's device has gone (the display was
  // unplugged): it will not answer again, and the displays are matched anew.
  virtual bool meansGone(const DDCStatus& status) const = 0;
};

}  // namespace tarnivox
