#pragma once
// On Linux: the simulated desk's I2C to its monitors; real ones are /dev/i2c-<n> (Linux/DDC/I2CDevice).
// The private AV service functions of the simulated desk: creating the AV service of a
// "DCPAVServiceProxy" registry entry, I2C reads and writes to the monitor behind it, copying
// its EDID and installing a virtual EDID. Each function can be missing from the desk; callers
// look them up by name first. The I2C functions may be called from any thread; they return at
// once, and the time a slow bus would have held the call is given by takeBusTime(), for the
// caller to wait on its own clock. Every transfer is written to the desk's journal as bus-log
// lines: "i2c write 2 37/51: 82 01 10 AC" and "i2c read 2 37/51: 6E 88 02 00 10 …", a
// transfer that failed on the bus as "i2c fault write 2".

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "Entities/Common/Base64.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "System/IORegistry/RegistryPlane.hpp"

namespace tarnivox {

namespace IOReturn {
inline constexpr std::int32_t success = 0;
inline constexpr std::int32_t error = static_cast<std::int32_t>(0xE00002BC);
inline constexpr std::int32_t notFound = static_cast<std::int32_t>(0xE00002F0);
inline constexpr std::int32_t unsupported = static_cast<std::int32_t>(0xE00002C7);
inline constexpr std::int32_t noDevice = static_cast<std::int32_t>(0xE00002C0);
inline constexpr std::int32_t badArgument = static_cast<std::int32_t>(0xE00002C2);
inline constexpr std::int32_t notResponding = static_cast<std::int32_t>(0xE00002ED);
inline constexpr std::int32_t aborted = static_cast<std::int32_t>(0xE00002EB);
// The status as the log names it: "notFound" for the codes above, else its hexadecimal form
// ("0xe00002ff").
std::string name(std::int32_t status);
}  // namespace IOReturn

class AVServiceLibrary {
 public:
  // An AV service object; released when the last holder drops it.
  // It belongs to one plug-in of the display: once the display is plugged in again, every
  // call on it fails with noDevice.
  struct Object {
    DisplayID display = 0;
    std::uint64_t plugCount = 0;
  };
  using ObjectRef = std::shared_ptr<const Object>;

  static constexpr std::string_view libraryName = "IOKit";

  // The library, or nothing when this desk lacks it. The clock times the monitors' replies.
  static std::optional<AVServiceLibrary> open(DeskState& desk, const Clock& clock);
  // Whether a function can be found by this name ("IOAVServiceReadI2C", …).
  bool resolves(const std::string& function) const;

  ObjectRef createWithService(const RegistryPlane::Entry& entry) const;
  std::int32_t readI2C(const ObjectRef& service, std::uint32_t chipAddress, std::uint32_t dataAddress,
                       std::uint8_t* buffer, std::uint32_t length) const;
  std::int32_t writeI2C(const ObjectRef& service, std::uint32_t chipAddress, std::uint32_t dataAddress,
                        const std::uint8_t* buffer, std::uint32_t length) const;
  // The bus time of the calling thread's last I2C call, which it resets.
  static Duration takeBusTime();
  std::int32_t copyEDID(const ObjectRef& service, std::optional<Bytes>& edid) const;
  // Mode 1 installs `edid`, mode 0 removes the override.
  std::int32_t setVirtualEDIDMode(const ObjectRef& service, std::uint32_t mode, const std::optional<Bytes>& edid) const;

 private:
  AVServiceLibrary(DeskState& desk, const Clock& clock) : desk_(&desk), clock_(&clock) {}
  void record(const char* direction, const Object& service, std::uint32_t chipAddress, std::uint32_t dataAddress,
              std::span<const std::uint8_t> bytes, std::int32_t status) const;
  DeskState* desk_;
  const Clock* clock_;
};

}  // namespace tarnivox
