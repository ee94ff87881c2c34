#pragma once
// The kernel's I2C character devices (/dev/i2c-<n>, from the i2c-dev module), behind the
// smallest seam that lets everything above the ioctls run in tests: open a device, lock it,
// make one transfer. The kernel's own is KernelI2CDevices; tests and the end-to-end runs use
// DeskI2CDevices, whose transfers reach the simulated desk's monitors.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "Entities/Common/Date.hpp"

namespace tarnivox {

class I2CDevice {
 public:
  struct Result {
    int error = 0;       // 0, or the errno the kernel gave
    Duration busTime{};  // how long the bus would have held a call that returned at once
  };

  virtual ~I2CDevice() = default;
  // Takes the device's advisory lock, shared with every program that locks the device file the
  // same way (flock); 0 or an errno.
  virtual int lock() = 0;
  virtual void unlock() = 0;
  // One message to the chip at the 7-bit `address`: writes `out` when it is not empty, else
  // reads `in.size()` bytes into `in`.
  virtual Result transfer(std::uint16_t address, std::span<const std::uint8_t> out, std::span<std::uint8_t> in) = 0;
};

class I2CDevices {
 public:
  struct Opened {
    std::unique_ptr<I2CDevice> device;
    int error = 0;  // why there is no device: ENOENT, EACCES, …
  };
  virtual ~I2CDevices() = default;
  virtual Opened open(const std::filesystem::path& path) = 0;
};

// The kernel's devices: open(2) with O_RDWR | O_CLOEXEC, flock(2), and one I2C_RDWR ioctl a transfer.
class KernelI2CDevices : public I2CDevices {
 public:
  Opened open(const std::filesystem::path& path) override;
};

}  // namespace tarnivox
