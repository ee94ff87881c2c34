/*
 * Opens an I2C character device and passes one message at a time to it with plain system calls.
 * open() returns either a device that owns its descriptor or the errno for why there is none, and
 * lock() and transfer() give their errno back as a result instead of throwing. transfer() neither
 * takes nor checks the lock, so the caller holds it around the calls that belong together.
 */
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "Linux/DDC/I2CDevice.hpp"

namespace tarnivox {

namespace {

using namespace std::chrono_literals;

// How long a transfer waits for another program's transaction on the same device.
constexpr auto kLockPatience = 2s;
constexpr auto kLockPoll = 5ms;

class KernelI2CDevice : public I2CDevice {
 public:
  explicit KernelI2CDevice(int fd) : fd_(fd) {}
  ~KernelI2CDevice() override { ::close(fd_); }
  KernelI2CDevice(const KernelI2CDevice&) = delete;
  KernelI2CDevice& operator=(const KernelI2CDevice&) = delete;

  int lock() override {
    // Not blocking: a program that never lets go of the device costs one failed transfer.
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      // A lock held elsewhere gives EWOULDBLOCK: it is tried again every 5 ms and, once 2 s have
      // passed, becomes the result. Any other errno ends the wait at once.
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return errno;
      std::this_thread::sleep_for(kLockPoll);
    }
    return 0;
  }
  void unlock() override { ::flock(fd_, LOCK_UN); }

  Result transfer(std::uint16_t address, std::span<const std::uint8_t> out, std::span<std::uint8_t> in) override {
    i2c_msg message{};
    message.addr = address;
    if (!out.empty()) {
      message.len = static_cast<__u16>(out.size());
      message.buf = const_cast<__u8*>(out.data());  // the kernel only reads a write's buffer
    } else {
      message.flags = I2C_M_RD;
      message.len = static_cast<__u16>(in.size());
      message.buf = in.data();
    }
    i2c_rdwr_ioctl_data transaction{&message, 1};
    int result = 0;
    do {
      result = ::ioctl(fd_, I2C_RDWR, &transaction);
    } while (result < 0 && errno == EINTR);
    return Result{result < 0 ? errno : 0, {}};
  }

 private:
  int fd_;
};

}  // namespace

I2CDevices::Opened KernelI2CDevices::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {nullptr, errno};
  struct stat status {};
  // O_RDWR opens regular files too, so the descriptor is checked before any ioctl; ENOTTY also
  // stands in for an errno of fstat.
  if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
    ::close(fd);
    return {nullptr, ENOTTY};
  }
  return {std::make_unique<KernelI2CDevice>(fd), 0};
}

}  // namespace tarnivox
