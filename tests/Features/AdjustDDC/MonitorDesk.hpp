#pragma once
// A desk with DDC/CI monitors behind the real transport, on a virtual clock, with I2C calls
// run in place. What the tests rely on of a simulated monitor: it answers get-VCP from its
// table ("unsupported" for a code it lacks), applies a set-VCP frame to its table (limited to
// the maximum), sends its capabilities string in fragments, and is silent while unplugged.
// Every test lets the clock run long enough for any pause the monitor may add.

#include <QCoroTask>

#include <memory>
#include <string>
#include <vector>

#include "Entities/DDC/VCPCode.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"
#include "Platform/DDC/TransferExecutor.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox::testing {

using namespace std::chrono_literals;

// The monitor of the acceptance list: volume 30/100, mute off, contrast 50/100, input 0x11,
// preset 5, gains 50/100, no sharpness.
inline const std::string kAcceptanceMonitor = R"desk({"id": 2, "vendor": 4268, "model": 200, "serial": 22,
  "ddc": {"vcp": {"62": [30, 100], "8D": [2, 2], "12": [50, 100], "60": [17, 18], "14": [5, 11],
                  "16": [50, 100], "18": [50, 100], "1A": [50, 100]},
          "capabilities": "(vcp(08 12 14(01 05 0B) 16 18 1A 60(0F 11 12) 62 8D D6(01 04 05)))"}})desk";

// A monitor description with the given VCP table and capabilities (display 2 unless told).
inline std::string monitor(const std::string& vcp, const std::string& capabilities, int id = 2,
                           const std::string& identity = R"("vendor": 4268, "model": 200, "serial": 22)") {
  return "{\"id\": " + std::to_string(id) + ", " + identity + ", \"ddc\": {\"vcp\": {" + vcp +
         "}, \"capabilities\": \"" + capabilities + "\"}}";
}

class MonitorDesk {
 public:
  // `monitors`: display descriptions, comma-separated; a built-in panel (display 1) is added.
  // `extra`: further members of the desk file, each with a leading comma.
  explicit MonitorDesk(const std::string& monitors, const std::string& extra = "")
      : desk(DeskFile::parse(R"({"displays": [{"id": 1, "builtIn": true, "vendor": 1552, "model": 41010}, )" +
                                 monitors + "]" + extra + "}",
                             "/tmp")),
        ddc(desk, clock, executor), repository(desk) {}
  // A whole desk of its own, such as the built-in one.
  explicit MonitorDesk(Desk described) : desk(std::move(described)), ddc(desk, clock, executor), repository(desk) {}

  // Lets the clock run until the task has ended (at most `limit`); true when it ended.
  bool settle(QCoro::Task<void> task, Duration limit = 30s);
  void run(Duration span) { clock.advance(span); }
  // Lets the transport find the monitors again (after one was unplugged and plugged back).
  bool rediscover();

  // The values of the set-VCP frames sent to the display for the code, oldest first.
  std::vector<int> writes(DisplayID display, VCPCode code) const {
    const std::string prefix = "i2c write " + std::to_string(display) + " 37/51: 84 03 " + hex(rawValue(code)) + " ";
    std::vector<int> values;
    for (const auto& line : desk.journal()) {
      if (line.rfind(prefix, 0) != 0) continue;
      const auto bytes = line.substr(prefix.size(), 5);
      values.push_back(std::stoi(bytes.substr(0, 2), nullptr, 16) * 256 + std::stoi(bytes.substr(3, 2), nullptr, 16));
    }
    return values;
  }
  // Every set-VCP frame sent to the display, as "code=value" in hexadecimal code, oldest first.
  std::vector<std::string> setFrames(DisplayID display) const {
    const std::string prefix = "i2c write " + std::to_string(display) + " 37/51: 84 03 ";
    std::vector<std::string> frames;
    for (const auto& line : desk.journal()) {
      if (line.rfind(prefix, 0) != 0) continue;
      const auto bytes = line.substr(prefix.size(), 8);
      frames.push_back(bytes.substr(0, 2) + "=" +
                       std::to_string(std::stoi(bytes.substr(3, 2), nullptr, 16) * 256 +
                                      std::stoi(bytes.substr(6, 2), nullptr, 16)));
    }
    return frames;
  }
  // How many get-VCP requests for the code reached the display.
  std::size_t reads(DisplayID display, VCPCode code) const {
    const std::string line = "i2c write " + std::to_string(display) + " 37/51: 82 01 " + hex(rawValue(code)) + " ";
    std::size_t count = 0;
    for (const auto& entry : desk.journal()) count += entry.rfind(line, 0) == 0;
    return count;
  }
  std::size_t capabilityRequests(DisplayID display) const {
    const std::string line = "i2c write " + std::to_string(display) + " 37/51: 83 F3 00 00 ";
    std::size_t count = 0;
    for (const auto& entry : desk.journal()) count += entry.rfind(line, 0) == 0;
    return count;
  }
  // The monitor's own table entry.
  int current(DisplayID display, VCPCode code) const {
    return desk.read([&](const Desk& d) { return d.display(display)->ddc->vcp.at(rawValue(code)).current; });
  }
  template <class F>
  void editMonitor(DisplayID display, F&& edit) {
    desk.modify([&](Desk& d, auto&) { edit(*d.display(display)->ddc); });
  }
  // Unplugged displays fail every transfer; plugging back in makes them answer again.
  void plug(DisplayID display, bool in) {
    desk.modify([&](Desk& d, auto&) { d.display(display)->enabled = in; });
  }
  std::string hardwareKey(DisplayID display) const { return repository.hardwareKey(display); }

  VirtualClock clock;
  InPlaceTransferExecutor executor;
  DeskState desk;
  IOAVServiceDDC ddc;
  CGDisplayRepository repository;

 private:
  static std::string hex(std::uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[byte >> 4], digits[byte & 0xF]};
  }
};

}  // namespace tarnivox::testing
