#pragma once
// On Linux: the simulated desk's DDC/CI bus; a real machine's is I2CDevBus over /dev/i2c-<n> (Linux/DDC).
// The DDC/CI channels of the simulated desk: the external AV services of its I/O registry, paired
// with the online displays through the framebuffers' product attributes, and their I2C calls.
// The desk's status codes end here: the transport gets its own status for them (statusOf).

#include <cerrno>
#include <optional>

#include "Platform/DDC/DDCBus.hpp"
#include "System/AVService/AVServiceLibrary.hpp"
#include "System/DisplayServer/DisplayServer.hpp"

namespace tarnivox {

class AVServiceBus : public DDCBus {
 public:
  AVServiceBus(DeskState& desk, const Clock& clock);

  bool isUsable() const override { return createWithService_ && readI2C_ && writeI2C_; }
  std::vector<DisplayID> externalDisplays() const override;
  Pairing pair() override;
  Transfer write(const Channel& channel, std::span<const std::uint8_t> frame, bool replyFollows) override;
  Transfer read(const Channel& channel, std::span<std::uint8_t> reply) override;
  bool meansGone(const DDCStatus& status) const override { return status == DDCStatus::busError(ENODEV); }

  // The transport's status for a status of the desk's I2C calls: a service whose display has
  // been plugged in again is a device that has gone (ENODEV), a transfer the monitor failed an
  // I/O error (EIO), as the kernel's I2C devices report them.
  static DDCStatus statusOf(std::int32_t deskStatus);

 private:
  DisplayServer server_;
  RegistryPlane registry_;
  std::optional<AVServiceLibrary> library_;
  bool createWithService_ = false;
  bool readI2C_ = false;
  bool writeI2C_ = false;
};

}  // namespace tarnivox
