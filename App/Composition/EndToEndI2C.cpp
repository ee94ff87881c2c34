#include "App/Composition/EndToEndI2C.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>

#include "Linux/DDC/DeskI2CDevices.hpp"

namespace tarnivox {

namespace {

// Adds each frame written to the desk's devices to `file` as it crosses the wire, so a test
// outside the process sees the bytes: "<device> <address> <byte> <byte> …", hex.
void journalWrites(DeskI2CDevices& devices, const std::filesystem::path& file) {
  auto journal = std::make_shared<std::pair<std::mutex, std::ofstream>>();
  journal->second.open(file, std::ios::app);
  devices.onTransfer([journal](const DeskI2CDevices::WireTransfer& transfer) {
    if (transfer.read) return;
    std::string line = transfer.device;
    const auto add = [&line](unsigned value) {
      char pair[4];
      std::snprintf(pair, sizeof pair, " %02x", value & 0xffu);
      line += pair;
    };
    add(transfer.address);
    for (const auto byte : transfer.bytes) add(byte);
    std::lock_guard lock(journal->first);
    journal->second << line << '\n' << std::flush;
  });
}

std::string switchValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

I2CDevicesFactory endToEndI2CDevices() {
  if (switchValue("TARNIVOX_TEST_I2C") != "desk") return {};
  std::filesystem::path wire = switchValue("TARNIVOX_TEST_I2C_WIRE");
  return [wire = std::move(wire)](DeskState& desk, const std::filesystem::path& sysfsRoot, const Clock& clock) {
    // The connectors' adapters are the desk's monitors with the same EDID.
    auto devices = std::make_shared<DeskI2CDevices>(desk, clock);
    devices->attachByEDID(sysfsRoot, "/dev");
    if (!wire.empty()) journalWrites(*devices, wire);
    return std::shared_ptr<I2CDevices>(std::move(devices));
  };
}

}  // namespace tarnivox
