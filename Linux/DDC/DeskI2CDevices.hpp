#pragma once
// I2C devices whose transfers reach the monitors of the simulated desk, through the desk's own
// I2C calls, so that the same monitors, quirks, timing and faults answer as over the AV services.
// Each device path is attached to one display; a display unplugged since the device was opened
// gives ENODEV, a display without DDC/CI acknowledges nothing (EREMOTEIO), a failing transfer
// gives EIO. Every transfer is kept as it crossed the wire, for tests.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Entities/Common/Base64.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Linux/DDC/I2CDevice.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class DeskI2CDevices : public I2CDevices {
 public:
  struct WireTransfer {
    std::string device;
    std::uint16_t address = 0;
    bool read = false;
    Bytes bytes;        // written, or read
    int error = 0;
    bool locked = false;  // the device's lock was held
    friend bool operator==(const WireTransfer&, const WireTransfer&) = default;
  };

  DeskI2CDevices(DeskState& desk, const Clock& clock);

  // The device at `path` is the DDC bus of `display`.
  void attach(const std::filesystem::path& path, DisplayID display);
  // Attaches the adapter of every connector under `sysfsRoot` (as a device under `deviceRoot`)
  // to the desk's display with the connector's EDID (the base block); gives how many it attached.
  // For runs whose sysfs folder was filled with the desk's EDIDs.
  std::size_t attachByEDID(const std::filesystem::path& sysfsRoot, const std::filesystem::path& deviceRoot);
  // Opening `path` fails with `error` (EACCES, ENOENT, …); 0 lets it open again.
  void refuse(const std::filesystem::path& path, int error);
  // Every transfer on `path` fails with `error` before it reaches the monitor; 0 ends that.
  void failTransfers(const std::filesystem::path& path, int error);
  // Called with each transfer before the monitor sees it (on the transferring thread).
  void onTransfer(std::function<void(const WireTransfer&)> hook);

  Opened open(const std::filesystem::path& path) override;

  // The transfers, oldest first; past the capacity the older half is dropped, so a long run
  // does not grow it without bound.
  static constexpr std::size_t wireCapacity = 10'000;
  std::vector<WireTransfer> wire() const;
  // Whether the lock of the device at `path` is held now.
  bool isLocked(const std::filesystem::path& path) const;
  void clearWire();

 private:
  class Device;
  int failing(const std::string& path) const;
  DeskState& desk_;
  const Clock& clock_;
  mutable std::mutex mutex_;
  std::map<std::string, DisplayID> attached_;
  std::map<std::string, int> refused_;
  std::map<std::string, int> failing_;
  std::set<std::string> locked_;
  std::vector<WireTransfer> wire_;
  std::function<void(const WireTransfer&)> hook_;
};

}  // namespace tarnivox
