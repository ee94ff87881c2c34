#pragma once
// DDC/CI channels over the kernel's I2C devices: each connected external DRM connector's own
// adapter (/dev/i2c-<n>), paired with the display list's external displays by EDID. A write puts
// the data address 0x51 and the frame on the wire at the monitor's address 0x37, a read takes the
// reply from there. The device's advisory lock is held for each write, and from a request until
// its reply has been read, so that no other program's transfer comes between them. The kernel's errors
// become the transport's status here and nowhere else (statusOf): no acknowledgement (EREMOTEIO,
// ENXIO) is a no-reply, a device or bus in use (EBUSY, EAGAIN, the lock held too long) is busy,
// EACCES and EPERM are refused, any other errno is a bus error that keeps it; a device that has
// gone (ENODEV, ENOENT, ESHUTDOWN) drops the match.
//
// A device that is missing (the i2c-dev module is not loaded) or refused (the user is not in the
// group that owns it) leaves its display uncontrollable; why is logged once and kept for the
// display (unavailableReason), in words that name the fix.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Logger.hpp"
#include "Linux/DDC/I2CDevice.hpp"
#include "Platform/DDC/DDCBus.hpp"

namespace tarnivox {

class DRMConnectorSnapshot;

class I2CDevBus : public DDCBus {
 public:
  // An external online display as the display list knows it.
  struct ExternalDisplay {
    DisplayID id = 0;
    Bytes edid;                            // as the display reports it; the base block decides
    std::optional<std::string> connector;  // "DP-1", when known: it tells monitors with one EDID apart
  };
  using DisplaySource = std::function<std::vector<ExternalDisplay>()>;

  // Reads the connectors under `sysfsRoot` (class/drm), opens the adapters under `deviceRoot`
  // (/dev) through `devices`; `displays` gives the external online displays, in order.
  I2CDevBus(std::filesystem::path sysfsRoot, std::filesystem::path deviceRoot, std::shared_ptr<I2CDevices> devices,
            DisplaySource displays);

  // Pairs over `connectors`, the reading shared with the display list, instead of reading the
  // connectors at every pairing.
  void readConnectorsFrom(std::shared_ptr<const DRMConnectorSnapshot> connectors) { connectors_ = std::move(connectors); }

  bool isUsable() const override { return true; }
  std::vector<DisplayID> externalDisplays() const override;
  Pairing pair() override;
  Transfer write(const Channel& channel, std::span<const std::uint8_t> frame, bool replyFollows) override;
  Transfer read(const Channel& channel, std::span<std::uint8_t> reply) override;
  bool meansGone(const DDCStatus& status) const override;

  // Why a display's monitor cannot be controlled, for the user (Russian), as of the last
  // pairing: its I2C device is missing or refused. Nothing for every other display.
  std::optional<std::string> unavailableReason(DisplayID display) const;
  // The user's text for a device that could not be opened with `error`; nothing when the error
  // has no fix the user can make.
  static std::optional<std::string> reasonText(int error, const std::filesystem::path& device);
  // The transport's status for a transfer or lock that ended with the errno `error` (0: success).
  static DDCStatus statusOf(int error);
  // How a transfer that ended with `error` reaches the transport.
  static Transfer outcome(int error, Duration busTime = {});

 private:
  Logger logger_{"DDC"};
  std::filesystem::path sysfsRoot_;
  std::shared_ptr<const DRMConnectorSnapshot> connectors_;
  std::filesystem::path deviceRoot_;
  std::shared_ptr<I2CDevices> devices_;
  DisplaySource displays_;
  std::map<DisplayID, std::string> reasons_;
  std::set<std::pair<std::string, int>> told_;  // the devices whose refusal was logged, with the error
};

// The bus for the real machine: /sys (or the test root) and /dev through the kernel's devices.
std::shared_ptr<I2CDevBus> makeI2CDevBus(I2CDevBus::DisplaySource displays);

}  // namespace tarnivox
